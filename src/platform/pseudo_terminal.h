#pragma once
// A pseudo-terminal the program serves as the far end of the machine's serial port. The program
// keeps the master side, non-blocking, and a descriptor of the slave side of its own, so that
// the terminal lives on while the programs that use it come and go: a client closing it is no
// hang-up, and what neither side has read yet stays in it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexo {

class pseudo_terminal {
  public:
    pseudo_terminal() = default;
    ~pseudo_terminal() { close(); }
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    // Opens a new one in raw mode (no echo, no line editing, no translation of any byte, eight
    // data bits): empty when it is open, else why it could not be.
    std::string open();
    bool is_open() const { return master_ >= 0; }
    // The slave side's path, /dev/pts/N.
    const std::string& name() const { return name_; }
    // Bytes a client wrote, at most size of them; 0 when none is waiting (or the read failed).
    std::size_t read_some(uint8_t* buffer, std::size_t size);
    // Bytes for the clients, as many as the terminal takes now (0 when it is full).
    std::size_t write_some(const uint8_t* bytes, std::size_t size);
    // Waits at most ms milliseconds for the terminal to take bytes again; false when it did not.
    bool wait_writable(int ms);
    void close();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

} // namespace vexo
