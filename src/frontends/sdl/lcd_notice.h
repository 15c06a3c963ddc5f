#pragma once
// A short notice of the front-end's own (a screenshot's file name) shown over the LCD's two
// bottom text rows for a moment, in the key panel's fixed colours so that it reads whatever
// contrast or polarity the machine set. It lives on the window surface only: the machine, its
// LCD memory, the LCD text and screenshots never see it.
#include <array>
#include <cstdint>
#include <string>

#include "hw/lcd.h"

namespace vexo {

struct lcd_notice_state {
    std::array<std::string, 2> lines; // empty: no notice
    uint32_t since = 0;               // SDL ticks when it was asked for
    uint32_t ms = 0;
    bool drawn = false; // the band is on the surface now
    lcd_state under;    // the LCD the band was last drawn over, to draw it back from
};

extern lcd_notice_state lcd_notice;

// Shows two lines from the next refresh on, for ms milliseconds. A line longer than the LCD is
// shown by its end, which for a file name is the part that differs from the last one.
void lcd_notice_show(std::string first, std::string second, uint32_t ms = 2500);
// Ends the notice at the next refresh: a key pressed, its words read.
void lcd_notice_dismiss();
// After each frame's render: the band drawn again over what the frame drew, or, once its time
// is up, taken away with the LCD's picture drawn back whole.
void lcd_notice_refresh(const lcd_state& lcd);
// Takes the band off the surface at once (before the surface is read back for a screenshot);
// the notice itself stays and is drawn again at the next refresh.
void lcd_notice_lift();

} // namespace vexo
