// CAPS LOCK on every tool screen turns the one caps state over, without acting on the screen;
// in a run without ROM the CAPS symbol shows that state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "base/model.h"
#include "frontends/sdl/input.h"
#include "machine/lcd_text.h"
#include "support/drive.h"
#include "tools/menu.h"
#include "tools/monitor.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

class CapsSymbol : public ToolsFixture {
  protected:
    // Frames of the screen until the keys typed are done, then a few more.
    void run_keys(const std::function<bool()>& step) {
        frames_until(m, [&] {
            step();
            return input.script.empty();
        });
        for (int i = 0; i < 3; ++i) {
            poll_input(m);
            step();
        }
    }
    bool caps_lit() const {
        const std::vector<std::string> names = lit_symbol_names(m);
        return std::find(names.begin(), names.end(), "CAPS") != names.end();
    }
    bool caps_on() const { return (m.memory[caps_flags_address] & caps_lock_bit) != 0; }
};

TEST_F(CapsSymbol, EveryToolScreenTakesCapsLockAndShowsIt) {
    enum class opener { menu, monitor };
    struct test_case {
        const char* screen;
        opener open;
        const char* keys; // from the screen opened to the one looked at; caps lock is on for them
        bool steady;      // the screen stays as it is while nothing is typed
    } cases[] = {
        {"menu", opener::menu, "", true},
        {"SIO screen", opener::menu, "s", true},
        {"File screen", opener::menu, "f", true},
        {"START field", opener::menu, "fw", true},
        {"chooser prompt", opener::menu, "fr", true},
        {"chooser list", opener::menu, "fr{tab}", true},
        {"monitor prompt", opener::monitor, "", true},
        {"monitor prompt, scrolled", opener::monitor, "Q{return}Q{return}Q{return}Q{return}Q{return}", true},
        {"dump", opener::monitor, "D100{return}", true},
        {"edit", opener::monitor, "E100{return}", false},
        {"unassemble", opener::monitor, "U100{return}", true},
    };
    for (const int model : {model_e200, model_g815, model_g850}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.screen) + " on model " + std::to_string(model));
            use_model(model);
            reset_keys();
            m.tools = {};
            m.lcd = {};
            m.memory[caps_flags_address] = caps_lock_bit;
            std::function<bool()> step;
            if (c.open == opener::menu) {
                system_menu_open(m);
                step = [&] { return system_menu_step(m); };
            } else {
                monitor_open(m);
                step = [&] { return monitor_step(m); };
            }
            type(c.keys);
            run_keys(step);
            EXPECT_TRUE(caps_lit());
            const std::vector<std::string> shown = lcd_screen_rows(m);

            type("{capslock}");
            run_keys(step);
            EXPECT_FALSE(caps_on());
            EXPECT_FALSE(caps_lit());
            type("{+shift}{capslock}{-shift}");
            run_keys(step);
            EXPECT_TRUE(caps_on()) << "with SHIFT as well";
            EXPECT_TRUE(caps_lit());
            if (c.steady) {
                EXPECT_EQ(lcd_screen_rows(m), shown) << "the key does nothing else";
            }
            EXPECT_EQ(lit_symbol_names(m), std::vector<std::string>{"CAPS"}) << "no other symbol is touched";
        }
    }
}

// With ROM the symbols are the program's: the tools turn the caps state over but draw no symbol.
TEST_F(CapsSymbol, WithRomTheSymbolsStayAsTheProgramDrewThem) {
    m.config.rom_present = true;
    m.memory[caps_flags_address] = 0;
    system_menu_open(m);
    type("{capslock}");
    run_keys([&] { return system_menu_step(m); });
    EXPECT_TRUE(caps_on());
    EXPECT_TRUE(lit_symbol_names(m).empty());
}

} // namespace
} // namespace vexo
