#include "items/item_stat_labels.h"

// The labels the tooltip shows, each ending in the
// carriage return that ends its column.
const char* const ItemStatLabels[STAT_LABEL_COUNT] = {
    "Sức đánh:  \r",     "Tốc độ:  \r",        "Tầm xa:  \r",       "Critical:  \r",     "Sức chống đỡ:  \r",
    "Tỷ lệ đánh:  \r",   "Sức chịu đựng:  \r", "Khả năng đỡ:  \r",  "Tốc độ:  \r",       "Sự toàn vẹn:  \r",
    "Phục hồi MP:  \r",  "Phục hồi HP :  \r",  "Phục hồi STM:  \r", "Chống vật lý:  \r", "Nature Type:  \r",
    "Chống lửa:  \r",    "Chống băng:  \r",    "Chống sét:  \r",    "Chống độc: \r",     "Water Type:  \r",
    "Wind Type:  \r",    "Phục hồi HP:  \r",   "Phục hồi MP: \r",   "Phục hồi STM: \r",  "Cộng thêm HP: \r",
    "Cộng thêm MP:  \r", "Cộng thêm STM:  \r", "Chứa Potion:  \r",
};
