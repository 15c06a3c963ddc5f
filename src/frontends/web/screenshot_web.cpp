// Screenshots in the browser: the canvas' own PNG, offered as a download. The page has no
// libpng, so a screenshot file at the end of a run cannot be made there.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "frontends/sdl/caption.h"
#include "frontends/sdl/lcd_notice.h"
#include "platform/platform.h"
#include "frontends/sdl/screenshot.h"

namespace vexo {

std::string screenshot_png() { return {}; }

std::string screenshot_name_now() { return "vexo-" + local_time_stamp() + ".png"; }

void screenshot_key() {
    const std::string name = screenshot_name_now();
    // The notice of a shot a moment ago is not part of this one.
    lcd_notice_lift();
    const bool offered =
        EM_ASM_INT({ return Module.vexoScreenshot ? Module.vexoScreenshot(UTF8ToString($0)) : 0; },
                   name.c_str()) != 0;
    const std::string said = offered ? "screenshot " + name : "cannot make the screenshot " + name;
    std::fprintf(stderr, "vexo: %s\n", said.c_str());
    caption_notice(said);
    lcd_notice_show(offered ? "SCREENSHOT SAVED:" : "SCREENSHOT NOT SAVED:", name);
}

} // namespace vexo
