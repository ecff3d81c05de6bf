// The compiled-in texts of the message box object: the messages, the amount boxes' two lines and
// the confirm boxes' first and last lines.
#include "interface/message_box.h"

#include <cstdio>
#include <cstring>

// Supplies the fixed wording for message rows, amount boxes and confirm boxes as three tables
// looked up by index. The index is the identity of a message or box kind, so entries must keep
// their places: a line inserted in the middle would give every later number the wrong words. The
// message texts are also copied into MessageRows while the program starts, before main runs,
// whereas the two box tables remain constant pairs of lines. The trailing numbers are there to
// check positions against. Spaces at either end of a text are part of it and affect where it
// appears.
const char* const MessageTexts[MESSAGE_ROWS] = {
    "Không đủ khoảng trống trong ngăn chứa đồ  ",                              // 0
    "Vượt quá cân nặng cho phép ",                                             // 1
    "Món đồ này không thể sử dụng được ",                                      // 2
    "Không đủ vàng ",                                                          // 3
    "Món đồ này không thể Mix được ",                                          // 4
    "Vượt quá giới hạn của số lượng đồ được trao đổi ",                        // 5
    "Giao dịch bị huỷ bỏ  ",                                                   // 6
    "Không thể lưu trữ Potions ",                                              // 7
    "Mix món đồ này thất bại ",                                                // 8
    "Cảm ơn sự đóng góp quý báu của bạn ",                                     // 9
    "Có quá nhiều món đồ trong nhà kho ",                                      // 10
    "Món đồ này không thể Age được ",                                          // 11
    "Một vài đồ vật đã bị thay đổi. Vui lòng kiểm tra lại ",                   // 12
    "Vượt quá giới hạn vàng được phép sở hữu ",                                // 13
    "Age món đồ này thất bại ",                                                // 14
    "Điểm Statistics đã được thiết lập lại. ",                                 // 15
    "Item image isn't prepared ",                                              // 16
    "Bạn chỉ có thể làm điều này một lần thôi ",                               // 17
    "Chỉ dành cho thành viên của Clan ",                                       // 18
    "Bạn phải gia nhập một Clan mới có thể sử dụng ",                          // 19
    "Không thể dịch chuyển vì giới hạn Level ",                                // 20
    "Cấp độ Age đã bị trừ đi -1 ",                                             // 21
    "Cấp độ Age đã bị trừ đi -2 ",                                             // 22
    "Cấp độ Age đã được tăng lên +1 ",                                         // 23
    "Cấp độ Age đã được tăng lên +2 ",                                         // 24
    "Tốc độ ATK của món đồ nhiệm vụ  ",                                        // 25
    "   Nâng level món đồ nhiệm vụ ",                                          // 26
    "   HP được tăng thêm +15 ",                                               // 27
    "   Puzzle đã hoàn tất  ",                                                 // 28
    "   Puzzle sắp xếp không đúng ",                                           // 29
    "   Không có gì để bán cả  ",                                              // 30
    "Món đồ này đã được bán rồi ",                                             // 31
    "Gian hàng cá nhân đã bị đóng lại ",                                       // 32
    "   Không tìm thấy người bán ",                                            // 33
    "    Số lượng món đồ không đúng  ",                                        // 34
    "    Nhân vật nam không thể sử dụng ",                                     // 35
    "    Nhân vật nữ không thể sử dụng ",                                      // 36
    " Nhân vật nữ không thể sử dụng được món đồ này ",                         // 37
    " Nhân vật nam không thể sử dụng được món đồ này ",                        // 38
    "    Giá của món đồ đã thay đổi ",                                         // 39
    "    Không có tiền thưởng cho Clan ",                                      // 40
    "  Level của bạn chưa thể dùng được loại force này   ",                    // 41
    "     Force Orb đang được sử dụng  ",                                      // 42
    "     Chức năng ATK POW đang được thử nghiệm    ",                         // 43
    "    Quá trình Force Orb đã hoàn tất     ",                                // 44
    "    Điểm Stats được tăng thêm 5  ",                                       // 45
    "    Điểm Skill được tăng thêm 1  ",                                       // 46
    " Điểm Stats & Skill được tăng thêm 5 và 1 ",                              // 47
    " Stat & skill point được tăng thêm 5 và 2 ",                              // 48
    "   Phần trăm XP bị mất khi chết giảm đi 1   ",                            // 49
    "   Vitality tăng thêm 40   ",                                             // 50
    "    Bạn đang thực hiện nhiệm vụ     ",                                    // 51
    "Từ level 80, bạn sẽ được 7 điểm khi đạt thêm 1 level.",                   // 52
    "Từ level 90, bạn sẽ được 10 điểm khi đạt thêm 1 level.",                  // 53
    "Resetted your getting-number for tranning.",                              // 54
    "Nhiệm vụ không thể hoàn thành do hết thời gian cho phép",                 // 55
    "Có quá nhiều lính đánh thuê. ",                                           // 56
    "Một món đồ cùng loại đang được sử dụng. ",                                // 57
    "Không thể dịch chuyển tới Rirar Oziduv ",                                 // 58
    "Món đồ này không thể bán trong gian hàng cá nhân ",                       // 59
    "Không có đủ số tiền thuế để rút ra. ",                                    // 60
    "Bạn đã trả lời câu hỏi này rồi. ",                                        // 61
    "Cảm ơn bạn đã trả lời câu hỏi. ",                                         // 62
    "Level của món đồ không phù hợp. ",                                        // 63
    "Món đồ đã được biến đổi hoàn tất. ",                                      // 64
    "Chiến thắng trong trận đấu với Fury. ",                                   // 65
    "Bạn đã thua trong trận đấu với Fury ",                                    // 66
    "Acquierd items in compensation. ",                                        // 67
    "Các món đồ này không thể sử dụng được cùng một lúc. ",                    // 68
    "Able to use later ",                                                      // 69
    "Không thể huỷ bỏ khi các Sheltom đang được Mix/Age. ",                    // 70
    "Không thể sử dụng khi các Sheltom đang được Mix/Age. ",                   // 71
    "Cùng một kiểu tóc đang được sử dụng. ",                                   // 72
    "Quá trình luyện kim thất bại. ",                                          // 73
    "Quá trình chế tạo thất bại. ",                                            // 74
    "Trong khi trộn Sheltoms, không thể sử dụng Ore/Crystal. ",                // 75
    "Trong khi trộn Runes, không thể sử dụng Recipe. ",                        // 76
    "Ore/Crystal/Spinel không cùng loại ",                                     // 77
    "Công thức chế tạo không đúng ",                                           // 78
    "Vật phẩm Pet không thể sử dụng thấp hơn cấp độ 10",                       // 79
    "Không có vật phẩm đã được mature aging",                                  // 80
    "Không có % skill đã mature skill",                                        // 81
    "Skill đã được 100%",                                                      // 82
    "Gravity Stone có thể sử dụng dến 5 lần",                                  // 83
    "Gravity Stone đã được sử dụng",                                           // 84
    "Có một item cần để resset",                                               // 85
    "Bạn không thể gỡ bỏ khi chưa gỡ bỏ reset stone",                          // 86
    "Không có một item để reset.",                                             // 87
    "Bạn không thể hủy khi đang reset item.",                                  // 88
    "Bạn không có thể thiết lập lại item",                                     // 89
    "Quá trình reset item thành công",                                         // 90
    "Vật phẩm không thể thiết lập lại",                                        // 91
    "Vật phẩm Peddler Yampy được không thể để trong kho",                      // 92
    "Nhiệm vụ hàng ngày - chỉ được 1 lần trong ngày",                          // 93
    "Không thể sử dụng bên ngoài",                                             // 94
    "CStone thể sử dụng trong thời điểm này",                                  // 95
    "Đang sử dụng Stone, nó không thể được sử dụng",                           // 96
    "Chỉ một Evil Monster có thể được triệu hồi",                              // 97
    "Chỉ chủ party có thể thực hiện",                                          // 98
    "Bạn cần 3 thành viên cho party để thực hiện",                             // 99
    "Nếu thành viên party có class giống nhau, không thể thực hiện",           // 100
    "There is someone who has been ..Crossways Scroll.. dungeon",              // 101
    "Có 1 người có kho bàu của Kahn's",                                        // 102
    "Chỉ kho báu Kahn's có thể mang theo",                                     // 103
    "Bạn đã mở hộp kho báu",                                                   // 104
    "Pary info. is updating",                                                  // 105
    "Item không thể unlocked",                                                 // 106
    "Bạn đã thua Hestian",                                                     // 107
    "Bạn đã thắng Hestian",                                                    // 108
    "Không thể di chuyển khi người dùng khác đang thực hiện nhiệm vụ",         // 109
    "Vật phẩm không thể sử dụng tại Rirar Oziduv",                             // 110
    "Không thể nhận item vì thùng đồ đầy",                                     // 111
    "[Notice] Super Gravity Stone Expiration : State inventory of overweight", // 112
    "Cho phép bạn mặc áo custome",                                             // 113
    "Chỉ có thể chấp nhận mức 100 hoặc cao hơn",                               // 114
    "Tiến trình đã thất bại",                                                  // 115
    "+2 điểm Elite Skill đã được cộng",                                        // 116
    "+3 điểm Elite Skill đã được cộng",                                        // 117
    "Vòng đấu được bỏ qua",                                                    // 118
    "Chỉ chấp nhận 1 vật phẩm ",                                               // 119
    " không có sẵn vé",                                                        // 120
    " không còn hiệu lực ",                                                    // 121
    " Bạn chưa bắt đầu cho party ",                                            // 122
    " Bạn đã nhận được vé Lizard ",                                            // 123
    " Nhiệm vụ hàng tuần chỉ được lập lại 1 lần trong tuần ",                  // 124
    " Nhiệm vụ hoàn thành ",                                                   // 125
    " Nhiệm vụ thất bại ",                                                     // 126
    " Vật phẩm không thể cất ",                                                // 127
    " Cấp độ Age đã được giữ lại và age món đố không bị thất bại",             // 128
    " Tiến trình thành công ",                                                 // 129
};

// Each row starts with its text, so what reads the table by index finds it before any is shown.
sMESSAGE_ROW MessageRows[MESSAGE_ROWS] = {};
// The variable exists only so that its initialiser runs during start-up; nothing reads it, hence
// maybe_unused. It must stay below MessageRows, because objects in one source file are initialised
// in the order they are defined. Initialisers in other source files have no such guaranteed order,
// so they should not count on the texts being present yet.
[[maybe_unused]] static const bool RowTextsFilled = [] {
    // Visits all MESSAGE_ROWS entries, so MessageTexts needs a string for each. If the constant
    // were raised without adding a text, the last pointers would be null, and passing null for %s
    // is undefined. A text longer than the row's field is cut by snprintf, which still terminates
    // it; since the cut counts bytes, it could fall inside an accented character. Only the text is
    // set, so the rows' other fields keep their zero values and each row begins closed.
    for (int i = 0; i < MESSAGE_ROWS; ++i)
        std::snprintf(MessageRows[i].text, sizeof MessageRows[i].text, "%s", MessageTexts[i]);
    // The value carries no meaning; the lambda returns something only because the bool needs an
    // initialiser.
    return true;
}();

// Indexed by amount kind, the same number that picks a box in AmountBoxes. Some kinds are also
// treated by number in the drawing code: 8 gets yes and no buttons, and 11 shows a labelled
// quantity with a gold total beneath. Moving a pair therefore separates its words from that
// behaviour. Kind 4 and kinds 17 to 19 have blank lines but must stay, to hold their places. Both
// lines of an amount box are drawn from a fixed left edge, 45 pixels in, so a leading space pushes
// the words right, while a trailing one changes nothing visible.
const sBOX_LINES AmountBoxLines[AMOUNT_KINDS] = {
    {"Bao nhiêu món đồ ", "bạn muốn mua? "},             // 0
    {"Bao nhiêu món đồ ", "bạn muốn bán? "},             // 1
    {"Bao nhiêu món đồ ", "bạn muốn quẳng đi? "},        // 2
    {"Bao nhiêu vàng", "bạn muốn quẳng đi? "},           // 3
    {"", " "},                                           // 4
    {"Bao nhiêu vàng", " bạn muốn trao đổi? "},          // 5
    {"Bao nhiêu vàng", "bạn muốn cất đi? "},             // 6
    {"Bao nhiêu vàng", "bạn muốn lấy lại? "},            // 7
    {" Bao nhiêu ngôi sao ", "bạn muốn mua? "},          // 8
    {"  Bao nhiêu tiền  ", "bạn muốn quyên góp? "},      // 9
    {"Do you wanna register", "giá tiền của món đồ?  "}, // 10
    {"Bao nhiêu món đồ ", "bạn muốn mua? "},             // 11
    {"Bạn muốn đặt giá ", "bạn muốn lấy lại? "},         // 12
    {"  Bạn có muốn ", "mua món đồ này không? "},        // 13
    {"  Bạn có muốn  ", "mua món đồ này không? "},       // 14
    {"Bao nhiêu tiền", "bạn muốn rút ra? "},             // 15
    {"Bao nhiêu lính đánh thuê ", "bạn muốn mua? "},     // 16
    {"", ""},                                            // 17
    {"", ""},                                            // 18
    {"", ""},                                            // 19
};

// Indexed by confirm kind, in step with ConfirmBoxes. The caller's own text is a separate line
// drawn above these two. Kind 4's last line opens with a space because the cost is printed
// directly before it, and kind 11's is replaced by stars once that box is drawn. Elsewhere lines
// are centred by character count, so even a trailing space matters: a line counted as 11 starts 50
// pixels in, and with one more space 48. Many pairs are identical, yet each belongs to its own
// kind and cannot be merged without renumbering the rest.
const sBOX_LINES ConfirmBoxLines[CONFIRM_KINDS] = {
    {"Bạn có muốn", "học Skill này không? "},         // 0
    {"Bạn có muốn", "phong chức không? "},            // 1
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 2
    {"Bạn có muốn", "học lại các Skill không? "},     // 3
    {"Sẽ tốn vàng", " cho sự kiện này "},             // 4
    {"Bạn có muốn", "điều chỉnh lại STATS không? "},  // 5
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 6
    {"Bạn có muốn", "nhận đồ không? "},               // 7
    {"Bạn có muốn", "ký vào Union Core không? "},     // 8
    {"Bạn có muốn", "nhận đồ không? "},               // 9
    {"Bạn có muốn", "chuyển tới ? "},                 // 10
    {"", "Vui lòng nhập vào chữ số "},                // 11: tones precomposed as the game writes this text
    {"Bạn có muốn", "purchase star item? "},          // 12
    {"Bạn có muốn", "bán vật này không? "},           // 13
    {"Bạn có muốn", "nhiệm vụ? "},                    // 14
    {" Bạn có muốn", "quyên góp không? "},            // 15
    {" Private Store ", "fffffffffff "},              // 16
    {"Bạn có muốn", "đổi món đồ không?  "},           // 17
    {"Bạn có muốn", "những món đồ? "},                // 18
    {"Bạn có muốn ", "huỷ bỏ đăng ký? "},             // 19
    {"Bạn có muốn", "đổi món đồ?  "},                 // 20
    {"Bạn có muốn", "đổi món đồ?  "},                 // 21
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 22
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 23
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 24
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 25
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 26
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 27
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 28
    {"Nơi nào", "bạn muốn di chuyển tới "},           // 29
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 30
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 31
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 32
    {"Bạn có muốn", "thăng hạng không? "},            // 33
    {"Bạn có muốn", "trao đổi món đồ?  "},            // 34
    {"Bạn muốn dịch chuyển", "tới đây không? "},      // 35
    {"Bạn có muốn mua", "một toà tháp không? "},      // 36
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 37
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 38
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 39
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 40
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 41
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 42
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 43
    {"Bạn có muốn", "sử dụng món đồ này? "},          // 44
    {"Bạn có muốn ", "thực hiện nhiệm vụ không? "},   // 45
    {"Bạn có muốn ", "nhận món đồ không? "},          // 46
    {"Bạn có muốn", "di chuyển tới Zone không? "},    // 47
    {"Bạn có muốn", "dịch chuyển không? "},           // 48
    {"Dịch chuyển", "Bạn chắc chắn chứ? "},           // 49
    {"Item", "sẽ đưa vào lò luyện kim? "},            // 50
    {"Chế tạo", "Bạn chắc chắn chứ?? "},              // 51
    {"Item", "Bạn chắc chắn chứ"},                    // 52
    {"Item", "đổi món đồ không? "},                   // 53
    {"Gift", "đổi món đồ không? "},                   // 54
    {"Nine", "đổi món đồ không? "},                   // 55
    {"Tail", "đổi món đồ không? "},                   // 56
    {"Items", "đổi món đồ không? "},                  // 57
    {"Items Name", "đổi món đồ không? "},             // 58
    {"Quà", "đổi món đồ không? "},                    // 59
    {"By Item", "đổi món đồ không? "},                // 60
    {"Item", "đổi món đồ không? "},                   // 61
    {"Item", "đổi món đồ không? "},                   // 62
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 63
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 64
    {"Bạn có muốn", "đổi món đồ không?  "},           // 65
    {"Thùng đồ đầy", "bạn có muốn vứt bỏ không? "},   // 66
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 67
    {"Runes bị phá hủy", "bạn muốn tiếp tục không?"}, // 68
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 69
    {"Bạn có muốn", "thực hiện nhiệm vụ không? "},    // 70
    {"Bạn có muốn", "xóa nhiệm vụ không? "},          // 71
    {"Item", "đổi món đồ không? "},                   // 72
    {"Rune sẽ bị phá hủy", "Bạn muốn tiếp tục?"},     // 73
    {"Item", "đổi món đồ không? "},                   // 74
    {"Item", "đổi món đồ không? "},                   // 75
};
