// The notification schedule reader: any bytes are rejected with a message naming the file or read
// as a schedule that writes back to text reading the same schedule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/notifications/schedule_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tug::ScheduleParse parsed = tug::ParseScheduleFile(text, "notifications.json");
    if (!parsed.schedule) {
        if (parsed.error.rfind("notifications.json", 0) != 0) std::abort();
        return 0;
    }
    // Identifiers go on after every stored one.
    for (const auto& n : parsed.schedule->notifications) {
        if (n.id >= parsed.schedule->nextId) std::abort();
    }
    tug::ScheduleParse again =
        tug::ParseScheduleFile(tug::SerializeScheduleFile(*parsed.schedule), "again");
    if (!again.schedule || !(*again.schedule == *parsed.schedule)) std::abort();
    return 0;
}
