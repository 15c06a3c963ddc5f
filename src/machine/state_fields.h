#pragma once
// Every field of the machine that a state file holds, section by section: the one list that the
// state writer, the state reader and the test of the lists all go through (machine/state.h). Each
// list names every field of its struct, in declaration order: saved with v(...), an enum with
// v.choice(field, its last value), or passed over with v.skip(...) and the reason.
#include <concepts>
#include <type_traits>

#include "machine/machine.h"
#include "machine/state.h"

namespace vexo {

#define VEXO_STATE_FIELDS(type)                                                                              \
    template <class V, class S>                                                                              \
    requires std::same_as<std::remove_const_t<S>, type>                                                      \
    void visit_fields(V& v, S& s)

VEXO_STATE_FIELDS(z80_state) {
    v.skip(s.mem); // bound to the machine's own memory
    v.skip(s.bus); // bound to the machine's own handlers
    v(s.F), v(s.A), v(s.C), v(s.B), v(s.E), v(s.D), v(s.L), v(s.H);
    v(s.IX), v(s.IY), v(s.I), v(s.R);
    v(s.AF_alt), v(s.BC_alt), v(s.DE_alt), v(s.HL_alt);
    v(s.SP), v(s.PC), v(s.iff), v(s.im), v(s.halted);
    v(s.cycles_left), v(s.stack_limit), v(s.cycle_clock), v(s.trace_on), v(s.iocs_on);
    v(s.r_register_seed), v(s.trace_clock_hz);
    v.skip(s.debug); // the debugger's breakpoints, which it sets again before each frame
    v.skip(s.native_entry); // a debugger's stop, not the machine's state
}

VEXO_STATE_FIELDS(port_state) {
    v(s.key_matrix), v(s.strobe_last), v(s.strobe_active), v(s.strobe_mark);
    v(s.shift_key), v(s.on_key), v(s.timer_flag), v(s.xin_enable), v(s.irq_request), v(s.irq_mask);
    v(s.pin_outputs), v(s.pin_inputs), v(s.pin_mode), v(s.pio_dir), v(s.pio_out);
    v(s.latch_1b), v(s.power_flag), v(s.clock_half), v(s.latch_64), v(s.latch_65), v(s.latch_66);
    v(s.latch_6b), v(s.key_reads);
}

VEXO_STATE_FIELDS(lcd_lit_time) {
    v(s.mark), v(s.seen), v(s.lit), v(s.flags), v(s.changed), v(s.changed_count);
    v(s.partial), v(s.partial_count), v(s.share);
    v.skip(s.recording);      // this run's: by its shading
    v.skip(s.routine_offset); // 0 between routines, where a state is taken
}

VEXO_STATE_FIELDS(lcd_state) {
    v(s.lcd_vram), v(s.lcd_column), v(s.lcd_page), v(s.lcd_column2), v(s.lcd_page2);
    v(s.lcd_start_page), v(s.lcd_start_line), v(s.lcd_contrast), v(s.lcd_blank), v(s.lcd_all_on);
    v(s.lcd_reverse), v(s.lcd_boost), v(s.lcd_display_off), v(s.tool_screen), v(s.lit);
}

VEXO_STATE_FIELDS(sio_native_state) {
    v(s.input), v(s.read_at), v(s.input_open), v(s.output), v(s.output_open), v(s.output_due);
    v(s.output_written), v(s.output_failing), v(s.output_full);
}

VEXO_STATE_FIELDS(sio_link_state) {
    v.skip(s.name); // the run's own pseudo-terminal, opened at its start
    v(s.incoming), v(s.outgoing), v(s.in_step), v(s.out_step), v(s.out_byte), v(s.received), v(s.sent);
    v(s.dropping), v(s.after_cr);
    v.skip(s.cable); // the run's own cable, joined at its start
}

VEXO_STATE_FIELDS(sio_state) {
    v(s.sio_mode), v.trimmed(s.sio_buffer), v(s.sio_length), v(s.sio_file_length), v(s.sio_counter);
    v(s.sio_receiving);
    v(s.sio_in_path), v(s.sio_out_path), v(s.sio_pending), v(s.sio_pending_due);
    v.skip(s.file_ops); // the run's own way of writing files
    v(s.native), v(s.link);
}

VEXO_STATE_FIELDS(rom_state) {
    // The banks come from this run's ROM directory: a state made with other images is refused.
    v.fingerprint(s.rom_bank_store, "made with other ROM images than this run's");
    v(s.rom_bank_count), v(s.rom_bank), v(s.ex_bank);
}

VEXO_STATE_FIELDS(console_state) { v(s.console_col), v(s.console_row); }

VEXO_STATE_FIELDS(run_seed_state) { v(s.seeded), v(s.next); }

VEXO_STATE_FIELDS(key_wait_state) { v(s.releasing), v(s.held), v(s.on_held); }

VEXO_STATE_FIELDS(hex_prompt_state) {
    v(s.key), v(s.value), v(s.word), v(s.col), v(s.row), v(s.digits), v(s.count), v(s.fresh);
}

VEXO_STATE_FIELDS(serial_wait_state) { v.choice(s.routine, serial_wait_kind::line), v(s.frames_left); }

VEXO_STATE_FIELDS(service_wait_state) {
    v.choice(s.kind, service_kind::serial), v(s.key), v(s.prompt), v(s.serial);
}

VEXO_STATE_FIELDS(tool_input_state) { v(s.last_key), v(s.repeat_delay_count), v(s.repeat_rate_count); }

VEXO_STATE_FIELDS(line_edit_state) {
    v(s.text), v(s.capacity), v(s.limit), v(s.length), v(s.col), v(s.row), v(s.host_text);
}

VEXO_STATE_FIELDS(hex_field_state) { v(s.editor); }

VEXO_STATE_FIELDS(message_box_state) {
    v.choice(s.phase, message_box_state::phase::closing), v(s.mark), v(s.text), v(s.frame);
}

VEXO_STATE_FIELDS(file_screen_state) {
    v.choice(s.step, file_screen_state::step::choose_read), v(s.field), v(s.start), v(s.end), v(s.status);
}

VEXO_STATE_FIELDS(sio_screen_state) { v.choice(s.step, sio_screen_state::step::choose_out); }

VEXO_STATE_FIELDS(chooser_state) {
    v.choice(s.screen, chooser_state::screen::pick), v(s.editor), v(s.text), v(s.list), v(s.names);
    v(s.top), v(s.cur), v(s.chosen);
}

VEXO_STATE_FIELDS(menu_state) {
    v.choice(s.screen, menu_state::screen::type_file), v(s.sio), v(s.file), v(s.chooser), v(s.type_chosen);
}

VEXO_STATE_FIELDS(monitor_state) {
    v.choice(s.screen, monitor_state::screen::program), v(s.editor), v(s.addr), v(s.second), v(s.nibble);
    v(s.blink), v(s.pending_key);
}

VEXO_STATE_FIELDS(tools_state) { v(s.messages), v(s.menu), v(s.monitor); }

VEXO_STATE_FIELDS(menu_saved_state) { v(s.lcd), v(s.console_top_page); }

VEXO_STATE_FIELDS(boot_state) { v(s.program_path), v(s.start_address), v(s.base_image), v(s.reset_request); }

VEXO_STATE_FIELDS(frame_loop_state) {
    v(s.carry), v(s.timer_period), v(s.countdown), v(s.causes), v(s.slice_held);
}

VEXO_STATE_FIELDS(typing_state) {
    v.choice(s.phase, typing_state::phase::caps_wait), v(s.text), v(s.next), v(s.gap), v(s.held);
    v(s.held_shift), v(s.frames), v(s.reads), v(s.caps_before), v(s.caps_held), v(s.caps_pressed);
    v(s.caps_ignored), v(s.notes);
    v.skip(s.line), v.skip(s.left_out); // only what the notes of this run say
}

// The model is saved and must be this run's; the rest is this run's configuration, read from
// its settings (the ROM's presence is held to the state by the ROM's fingerprint).
VEXO_STATE_FIELDS(machine_config) {
    v.model(s.model);
    v.skip(s.clock_hz), v.skip(s.refresh), v.skip(s.rom_present), v.skip(s.emulate_iocs);
    v.skip(s.lcd_scales), v.skip(s.file_filter), v.skip(s.serial_test), v.skip(s.debug);
}

// The sections in the order of the file: the model and the ROM first, so that a state of
// another machine is said to be that rather than damaged.
template <class V, class M>
requires std::same_as<std::remove_const_t<M>, machine>
void visit_machine(V& v, M& m) {
    v.part("CONF", m.config);
    v.part("ROM ", m.rom);
    v.part("MEMO", m.memory);
    v.part("CPU ", m.cpu);
    v.part("PORT", m.ports);
    v.part("LCD ", m.lcd);
    v.part("SIO ", m.sio);
    v.part("CONS", m.console);
    v.part("IOSD", m.iocs_seed);
    v.part("SEED", m.seeds);
    v.part("WAIT", m.service_wait);
    v.part("TINP", m.tool_input);
    v.part("TOOL", m.tools);
    v.part("MSAV", m.menu_saved);
    v.part("BOOT", m.boot);
    v.part("LOOP", m.loop);
    v.part("TYPE", m.typing);
}

#undef VEXO_STATE_FIELDS

} // namespace vexo
