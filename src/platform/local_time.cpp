// The local time in the names of files a run makes.
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace vexo {

std::string local_time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

} // namespace vexo
