/*
 * Builds the texts for --help and --version and prints one of them when the command line asks for
 * it. info_argument scans the arguments, picks usage_text or version_text, writes the result to
 * the standard output and tells its caller so by returning true. usage_text joins its parts in
 * reading order: fixed prose, a row for each catalogue entry, key bindings and scripts, then the
 * file locations. Those locations are looked up during the call, so the end of the text depends on
 * the user's environment.
 */
#include "config/help.h"

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "base/input_file.h"
#include "base/setting_catalogue.h"
#include "platform/platform.h"

#ifndef VEXO_VERSION
// Has to be a string literal, because usage_text joins it to its neighbours by literal
// concatenation.
#define VEXO_VERSION "unknown"
#endif

namespace vexo {

namespace {

// Text that fills or exceeds the width still gets one blank, so columns never touch: at width 10,
// "(empty)" gets three blanks and a ten-character value gets one, which shifts the rest of that
// row by one. The test also keeps the unsigned subtraction from wrapping.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

} // namespace

std::string version_text() { return std::string("vexo ") + VEXO_VERSION + "\n"; }

std::string usage_text() {
    std::string text =
        "vexo " VEXO_VERSION ": an emulator of the PC-E200, PC-G815 and PC-G850 pocket computers\n\n";
    text += "Usage: vexo [-name=value ...] [program.hex [start-address]]\n"
            "  or:  vexo --help | -h | --version\n\n"
            "A program file (Intel HEX) is loaded into RAM. With a start address in hexadecimal it is\n"
            "started there and the run ends when it returns; without one the machine starts as usual.\n\n"
            "Settings, as -name=value on the command line or \"name value\" lines in the configuration\n"
            "file (the command line wins). Default, then meaning:\n";
    // An empty default is recognised by its first character, so shown must point to a string,
    // never be null. The meaning starts after 2 + 14 + 10 = 26 characters unless a name or default
    // overflows its column.
    for (const setting_entry& s : setting_catalogue)
        text += "  " + padded(s.name, 14) + padded(*s.shown ? s.shown : "(empty)", 10) + s.help + "\n";
    // Nothing ties this wording to the code that reads values, so a change to the accepted forms
    // has to be repeated here.
    text +=
        "\nNames and the words of values (yes, g850, f12) ignore case, and --name=value is the same as\n"
        "-name=value. Values: yes/no is y, yes, 1, n, no or 0; a number is whole, in decimal; a colour\n"
        "is six hexadecimal digits RRGGBB, without \"#\"; the machine is e200, g815 or g850; a key\n"
        "binding is a host key name. An empty value is the default. A number outside its setting's\n"
        "range is brought into it, and vexo says so. A mistake on the command line (an unknown name, a\n"
        "word beginning with \"-\" without \"=\", a value not understood) stops vexo before it starts, with\n"
        "exit status 2; in the configuration file each is a warning naming the line, the run goes on,\n"
        "and the setting keeps its default. An unusable frames, key_gap, keys, keys_file, type_file,\n"
        "screenshot, lcd_text, gdb_port, seed or state_save stops vexo from the file as well, and so\n"
        "does a program file or start address with state_load. A program file whose name begins\n"
        "with \"-\" is given as ./-name.\n";
    // The closing example, as parse_key_script reads it, types d, 1, 0, 0 and return, waits 30
    // frames and types off.
    text +=
        "\nA key binding is a setting named after an emulated key, valued with a host key:\n"
        "  -2ndf=f4   -turbo=end   -screenshot=print (the default)   -trace=f14\n"
        "A host key bound twice is said, with the binding that acts (the first read).\n"
        "Emulated keys: a..z 0..9 and the signs, return space backspace up down left right, off on\n"
        "basic text capslock kana 2ndf cls shift reset trace menu 11pin1..11pin8 screenshot turbo\n"
        "save_state load_state switch_machine\n"
        "(the full lists are in the sample configuration file).\n"
        "Without bindings F12 and the Menu key open the system menu; so do \"Menu\" in the\n"
        "\"Cursor\" list of the pop-up that the right mouse button opens and, with software_key,\n"
        "the on-screen key with three bars next to ON.\n\n"
        "A key script types characters as the keys of that name (\"a\", \"1\", \"+\", a blank is space),\n"
        "{name} types any emulated key, {+name} and {-name} hold and let go of one, {wait N} lets N\n"
        "frames pass, {text \"...\"} types a text with the keys that make its characters (\\\" \\\\ \\n\n"
        "escapes), as type_file types a file. Example: -keys='D100{return}{wait 30}{off}'\n\n";
    // The places as the user knows them: no directory of the machine the program was built on
    // (the manual page is made from this text), the home directory as "~".
    const std::string user = user_config_file_path();
    text += "Configuration file: vexoconfig.txt in the directory of the vexo program itself\n";
    text += "  or, when there is none there: " +
            (user.empty() ? std::string("(HOME is not set)") : shown_path(user)) + "\n";
    const std::string in_use = config_file_path();
    // Decided by trying to open the file, so a path that cannot be opened is reported as none.
    if (open_input(in_use.c_str())) {
        text += "  read now: " + shown_path(in_use) + "\n";
    } else {
        text += "  read now: none (every setting takes its default)\n";
    }
    const std::string data = user_data_directory();
    text += "RAM image without ram_path: " +
            (data.empty() ? std::string("(HOME is not set)") : shown_path(data) + "/ram-MODEL.hex") +
            " (ram-g850.hex ...), kept by a run with a window;\n  a headless run keeps none.\n";
    text += "Here \"~\" is the home directory. Inside the file, \"~\" at the start of a path stands for\n"
            "the directory of the configuration file in use.\n";
    return text;
}

// The first matching argument decides: "--version --help" prints only the version. *status is
// written only when the result is true.
bool info_argument(int argc, const char* const* argv, int* status) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) continue;
        // Exact comparison, unlike setting names: "--HELP" is not recognised here.
        const bool help = std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
        const bool version = std::strcmp(argument, "--version") == 0;
        if (!help && !version) continue;
        const std::string text = help ? usage_text() : version_text();
        std::fputs(text.c_str(), stdout);
        // Pushes the text out now, so it does not depend on how the process ends afterwards.
        std::fflush(stdout);
        *status = 0;
        return true;
    }
    return false;
}

} // namespace vexo
