#include "interface/main_bar.h"

// PLACEHOLDER: waits for the main bar's pop-up pictures; no slot is ever free, nothing shows.
int AddBarPopup(int) {
    return 0;
}
