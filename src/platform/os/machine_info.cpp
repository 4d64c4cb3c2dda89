/*
 * Fills the report log's machine description from uname, /proc/cpuinfo, sysinfo, /proc/meminfo and
 * statvfs. Each query starts from a default-built struct, so a failed call returns zeros or empty
 * strings.
 */
#include "platform/os/machine_info.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plat {
namespace {

// Cpuinfo lines read "key<TAB>: value". Trimming tabs, and a trailing '\r', leaves the bare key.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Matches whole words only, so "sse2" does not set sse, and "3dnowext" does not set 3dnow.
bool HasFlag(const std::string& flags, const char* flag) {
    std::istringstream words(flags);
    std::string word;
    while (words >> word)
        if (word == flag) return true;
    return false;
}

}  // namespace

OsInfo GetOsInfo() {
    OsInfo info;
    utsname names{};
    if (uname(&names) != 0) return info;
    info.name = names.sysname;
    info.release = names.release;
    info.version = names.version;
    return info;
}

ProcessorInfo ParseCpuInfo(const std::string& text) {
    ProcessorInfo info;
    std::istringstream lines(text);
    std::string line;
    // Lines without a colon, such as the blank lines between processors, are skipped. The second
    // "processor" key ends the parse.
    bool seenProcessor = false;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "processor") {
            // Only the first processor is described.
            if (seenProcessor) break;
            seenProcessor = true;
        } else if (key == "vendor_id") {
            info.vendor = value;
        } else if (key == "model name") {
            info.name = value;
        } else if (key == "cpu MHz") {
            char* end = nullptr;
            const double mhz = std::strtod(value.c_str(), &end);
            // A speed of "2400.000" MHz becomes 2.4e9 Hz. Text that is not a number, or that falls
            // outside 0 to 1e6 MHz, leaves the speed at 0.
            if (end != value.c_str() && mhz > 0 && mhz < 1e6) info.clockHz = mhz * 1e6;
        } else if (key == "flags") {
            info.mmx = HasFlag(value, "mmx");
            info.sse = HasFlag(value, "sse");
            info.sse2 = HasFlag(value, "sse2");
            info.amd3dNow = HasFlag(value, "3dnow");
            info.amd3dNowExt = HasFlag(value, "3dnowext");
        }
    }
    return info;
}

ProcessorInfo GetProcessorInfo() {
    // When the file cannot be read, the text comes out empty and every field keeps its default.
    std::ifstream in("/proc/cpuinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseCpuInfo(text.str());
}

MemoryInfo GetMemoryInfo() {
    MemoryInfo info;
    struct sysinfo s {};
    if (sysinfo(&s) != 0) return info;
    // Sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as 1.
    const std::uint64_t unit = s.mem_unit ? s.mem_unit : 1;
    info.totalPhysical = static_cast<std::uint64_t>(s.totalram) * unit;
    info.availablePhysical = static_cast<std::uint64_t>(s.freeram + s.bufferram) * unit;
    info.totalVirtual = static_cast<std::uint64_t>(s.totalram + s.totalswap) * unit;
    info.availableVirtual = static_cast<std::uint64_t>(s.freeram + s.bufferram + s.freeswap) * unit;
    // The kernel's own estimate of what can be had without swapping, where it gives one.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unitText;
    // Each line is read as key, number and the rest (" kB"). MemAvailable, when present, replaces
    // the free-plus-buffers figure.
    while (meminfo >> key >> kb) {
        std::getline(meminfo, unitText);
        if (key == "MemAvailable:") {
            info.availablePhysical = kb * 1024;
            break;
        }
    }
    return info;
}

std::uint64_t GetDiskFreeBytes(const char* path) {
    struct statvfs s {};
    // A null or empty path asks about the current folder. The result is f_bavail blocks times
    // f_frsize, so 1000 blocks of 4096 bytes give 4,096,000.
    if (statvfs(path && *path ? path : ".", &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

}  // namespace plat
