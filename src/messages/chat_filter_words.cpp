// The forbidden-word lists of the chat filter, compiled in so a player cannot edit them away. The
// definitions take their size from the entries: a list of another length than declared does not
// compile.
#include "messages/chat_filters.h"

const char* const ForbiddenChatWords[] = {
    "đồ ngu",   "Đồ ngu",  "ĐỒ NGU",  "khốn nạn", "Khốn nạn",   "KHỐN NẠN",   "mất dạy",
    "Mất dạy",  "MẤT DẠY", "đồ chó",  "Đồ chó",   "ĐỒ CHÓ",     "ngu ngốc",   "Ngu ngốc",
    "NGU NGỐC", "súc vật", "Súc vật", "SÚC VẬT",  "thằng điên", "Thằng điên",
};

const char* const ForbiddenChatWordsB[] = {
    "do ngu",     "Do ngu",     "DO NGU",     "d0 ngu",     "khon nan",  "Khon nan", "KHON NAN", "kh0n nan",
    "mat day",    "Mat day",    "MAT DAY",    "m4t d4y",    "do cho ",   "Do cho ",  "DO CHO ",  "d0 ch0",
    "ngu ngoc",   "Ngu ngoc",   "NGU NGOC",   "ngu ng0c",   "suc vat",   "Suc vat",  "SUC VAT",  "suc v4t",
    "thang dien", "Thang dien", "THANG DIEN", "th4ng d1en", "vcl",       "VCL",      "wtf",      "WTF",
    "stfu",       "STFU",       "shut up",    "go to hell", "you idiot",
};
