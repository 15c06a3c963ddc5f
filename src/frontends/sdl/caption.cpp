// The caption: the program and model name, then serial progress or the 11-pin lines while
// they are watched.
#include "frontends/sdl/caption.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/model.h"
#include "config/settings.h"
#include "frontends/sdl/link.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/sdl_video.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "machine/machine.h"

namespace vexo {

caption_state caption{};

namespace {

constexpr std::size_t suffix_limit = 511; // the suffix buffer holds 512 bytes with its terminator

const char* model_name(const machine& m) {
    const machine_model& model = video.model != nullptr ? *video.model : *m.config.model;
    return model.name;
}

std::string transfer_suffix(const sio_state& sio) {
    char text[suffix_limit + 1] = "";
    // The input's progress in the file's own bytes: the end-of-file byte the stream adds is not
    // one of them.
    if (sio.sio_mode == 1)
        std::snprintf(text, sizeof text, " - IN:%d/%dbytes %s", std::min(sio.sio_counter / 14, sio.sio_file_length),
                      sio.sio_file_length, sio.sio_in_path.c_str());
    else if (sio.sio_mode == 2)
        std::snprintf(text, sizeof text, " - OUT:%dbytes %s", sio.sio_counter / 10, sio.sio_out_path.c_str());
    else if (sio.sio_mode == sio_mode_link)
        std::snprintf(text, sizeof text, " - PTY[%s] IN:%llubytes OUT:%llubytes", sio.link.name.c_str(),
                      static_cast<unsigned long long>(sio.link.received),
                      static_cast<unsigned long long>(sio.link.sent));
    return text;
}

} // namespace

std::string window_title(const char* model_name) {
    return std::string("vexo - ") + (model_name != nullptr ? model_name : "");
}

std::string caption_ascii(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
            out += static_cast<char>(byte);
        else if ((byte & 0xC0) != 0x80 || i == 0 || (static_cast<unsigned char>(text[i - 1]) & 0x80) == 0)
            out += '?'; // one for a character of several bytes: its continuation bytes add none
    }
    return out;
}

void set_caption(const std::string& text) {
    caption.text = text;
    ++caption.set_count;
#ifdef __EMSCRIPTEN__
    SDL_WM_SetCaption(text.c_str(), nullptr); // the page's title takes UTF-8 as it is
#else
    // SDL 1.2 on SDL 2 gives the window manager a caption with other than ASCII in it encoded
    // twice in WM_NAME and not at all in _NET_WM_NAME; an ASCII one reads the same in both.
    SDL_WM_SetCaption(caption_ascii(text).c_str(), nullptr);
#endif
}

std::string pin_lines_text(const port_state& p) {
    char text[64];
    switch (p.pin_mode) {
    case 0:
        std::snprintf(text, sizeof text, "3in 3out [%s %s %s %s %s %s]",
                      p.pin_outputs & 0x01 ? "BUSY" : "----", p.pin_outputs & 0x02 ? "Dout" : "----",
                      p.pin_inputs & 0x04 ? "Xin" : "---", p.pin_outputs & 0x80 ? "Xout" : "----",
                      p.pin_inputs & 0x10 ? "Din" : "---", p.pin_inputs & 0x20 ? "ACK" : "---");
        break;
    case 1: {
        char letters[8];
        for (int bit = 0; bit < 8; ++bit) {
            const int m = 1 << bit;
            letters[bit] = (p.pio_dir & m) ? ((p.pin_inputs & m) ? 'I' : 'v') : ((p.pio_out & m) ? 'O' : '^');
        }
        std::snprintf(text, sizeof text, "PIO [%c %c %c %c %c %c %c %c]", letters[0], letters[1], letters[2],
                      letters[3], letters[4], letters[5], letters[6], letters[7]);
        break;
    }
    case 2: std::snprintf(text, sizeof text, "UART []"); break;
    default: std::snprintf(text, sizeof text, "Unknown"); break;
    }
    return text;
}

void caption_notice(const std::string& text, uint32_t ms) {
    caption.notice = text;
    caption.notice_since = SDL_GetTicks();
    caption.notice_ms = ms;
    std::string shown = window_title(video.model != nullptr ? video.model->name : nullptr);
    shown.append(" - ").append(text);
    set_caption(shown);
}

// Whichever part changed since the last frame takes the caption; the transfer's progress goes
// before the pin lines, which change with every bit a transfer sends.
void caption_refresh(const machine& m) {
    if (!caption.notice.empty()) {
        if (SDL_GetTicks() - caption.notice_since < caption.notice_ms) return;
        caption.notice.clear();
        caption.last_caption_suffix.assign(1, '*'); // the suffix is set again, whatever it is
        caption.last_pin_lines.clear();
    }
    std::string suffix = transfer_suffix(m.sio);
    std::string pins = m.config.serial_test ? pin_lines_text(m.ports) : std::string{};
    const bool new_suffix = suffix != caption.last_caption_suffix;
    const bool new_pins = pins != caption.last_pin_lines;
    caption.last_caption_suffix = std::move(suffix);
    caption.last_pin_lines = std::move(pins);
    const std::string title = window_title(model_name(m)) + link_caption_mark();
    if (new_suffix) {
        set_caption(title + caption.last_caption_suffix);
    } else if (new_pins && !caption.last_pin_lines.empty()) {
        std::string text = title + " - " + caption.last_pin_lines;
        if (text != caption.text) set_caption(std::move(text));
    }
}

} // namespace vexo
