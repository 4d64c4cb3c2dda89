/*
 * Writes a report of the machine and its display into the report log, and answers OS, CPU, clock
 * and disk queries by reading the platform layer. LogSystemInfo logs the OS, CPU, memory and disk
 * figures. LogDisplayInfo logs the window mode and colour depth, then logs either the Direct3D
 * block or the DirectDraw block. Both blocks derive free device memory from the platform's surface
 * budget minus the surface memory now in use.
 */
#include "shell/system_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "gfx/display/display.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"
#include "platform/device/surface_budget.h"
#include "platform/os/machine_info.h"

namespace {

// Byte counts are divided by this to log megabytes with fractions; for example, 3145728 bytes logs
// as 3.000MB.
constexpr double kMegabyte = 1048576.0;

// Copies at most 255 characters and always terminates the buffer, so a 300-character name keeps
// only its first 255.
void CopyText(char (&to)[256], const std::string& from) {
    const std::size_t n = std::min(from.size(), sizeof to - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Yields 0 rather than wrapping the unsigned subtraction when the memory in use has reached or
// passed the budget.
std::size_t FreeDeviceBytes() {
    const std::size_t used = plat::SurfaceMemoryInUse();
    return used < plat::kSurfaceMemoryBudget ? plat::kSurfaceMemoryBudget - used : 0;
}

void LogDirect3DBlock(int capsDump) {
    // Our device is the software one of the platform layer; its capability record is what
    // the display layer works with.
    ReportLog("Direct3D 9 (software device)");
    // The device's memory is the budget its surfaces and textures share.
    ReportLog("TextureMem : %dMB", static_cast<int>(FreeDeviceBytes() >> 20));
    ReportLog("---デバイス%d", 0);
    ReportLog("Destination : %s", "software rasteriser");
    // Shifting right by 20 gives whole megabytes, truncated.
    ReportLog("VRAM : %u MB", static_cast<unsigned>(plat::kSurfaceMemoryBudget >> 20));
    ReportLog("Driver : %s %1d.%02d.%04d.%04d", "k4soft", 9, 0, 0, 0);
    ReportLog("DDI : %s", plat::DisplayDriverDdiVersion());
    plat::D3DCAPS9 caps{};
    // The capability lines need both the Direct3D object and a successful GetDeviceCaps. Without
    // them the block ends after the DDI line.
    const bool haveCaps =
        Screen.lpD3D && Screen.lpD3D->GetDeviceCaps(plat::D3DADAPTER_DEFAULT,
                                                    Screen.lpDTCon ? Screen.lpDTCon->DeviceType : 1,
                                                    &caps) == plat::D3D_OK;
    if (!haveCaps) return;
    ReportLog("TextureMaxSize : (%d,%d)", static_cast<int>(caps.MaxTextureWidth),
              static_cast<int>(caps.MaxTextureHeight));
    // One texture stage: every colour and alpha operation the game uses needs no more.
    ReportLog("TextureMaxBlend : (%d,%d)", 1, 1);
    // A nonzero capsDump adds one line of six raw capability fields in hexadecimal.
    if (capsDump)
        ReportLog("%08X %08X %08X %08X %08X %08X", static_cast<unsigned>(caps.DeviceType),
                  static_cast<unsigned>(caps.AdapterOrdinal), static_cast<unsigned>(caps.Caps3),
                  static_cast<unsigned>(caps.TextureCaps),
                  static_cast<unsigned>(caps.MaxTextureWidth),
                  static_cast<unsigned>(caps.MaxTextureHeight));
    if (caps.Caps3 & plat::D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD)
        ReportLog("D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD");
    if (caps.TextureCaps & plat::D3DPTEXTURECAPS_POW2) ReportLog("D3DPTEXTURECAPS_POW2");
    if (caps.TextureCaps & plat::D3DPTEXTURECAPS_SQUAREONLY)
        ReportLog("D3DPTEXTURECAPS_SQUAREONLY");
    ReportLog("DirectDraw : ○");
    ReportLog("Direct3D : ○");
}

void LogDirectDrawBlock() {
    // With no DirectDraw object, nothing of this block is logged.
    if (!Screen.lpDD) return;
    ReportLog("VRAM Total : %.3fMB", static_cast<double>(plat::kSurfaceMemoryBudget) / kMegabyte);
    ReportLog("VRAM Free : %.3fMB", static_cast<double>(FreeDeviceBytes()) / kMegabyte);
    plat::DWORD hz = 0;
    // The refresh rate is logged only when the query succeeds.
    if (Screen.lpDD->GetMonitorFrequency(&hz) == plat::DD_OK)
        ReportLog("RR : %u", static_cast<unsigned>(hz));
}

}  // namespace

// Major and minor are always reported as 6 and 1, whatever system runs. The text is the OS name,
// or "Linux" when the name is empty, plus a space and the release when one is known. Returns the
// text's length, or 0 when text is null.
int GetWindowsVersionName(std::string* text, int* major, int* minor) {
    if (major) *major = 6;
    if (minor) *minor = 1;
    if (!text) return 0;
    const plat::OsInfo os = plat::GetOsInfo();
    *text = os.name.empty() ? "Linux" : os.name;
    if (!os.release.empty()) *text += " " + os.release;
    return static_cast<int>(text->size());
}

// Compares against the fixed 6.1 above, so (6,1) and (5,9) are true and (6,2) is false.
bool IsWindowsVersionAtLeast(int major, int minor) {
    int running = 0, runningMinor = 0;
    GetWindowsVersionName(nullptr, &running, &runningMinor);
    return running > major || (running == major && runningMinor >= minor);
}

// The record is reset first, so any field not copied from the processor info stays zeroed.
void GetCpuInfo(CpuInfo* info) {
    const plat::ProcessorInfo cpu = plat::GetProcessorInfo();
    *info = CpuInfo{};
    CopyText(info->szName, cpu.name);
    CopyText(info->szVendor, cpu.vendor);
    info->bMMX = cpu.mmx;
    info->bSSE = cpu.sse;
    info->bSSE2 = cpu.sse2;
    info->b3DNow = cpu.amd3dNow;
    info->b3DNowExt = cpu.amd3dNowExt;
    info->dClock = cpu.clockHz;
}

double MeasureCpuClock() {
    return plat::GetProcessorInfo().clockHz;
}

std::uint64_t GetDiskFreeBytes(const char* root) {
    return plat::GetDiskFreeBytes(root);
}

int LogSystemInfo() {
    std::string os;
    GetWindowsVersionName(&os, nullptr, nullptr);
    // If the first line cannot be written, the function gives up at once and returns 0.
    if (!ReportLog("OS : %s", os.c_str())) return 0;
    CpuInfo cpu;
    GetCpuInfo(&cpu);
    // dClock is in hertz and is logged in whole megahertz; for example, 2.4e9 logs as 2400.
    ReportLog("CPU : %s %s %d", cpu.szVendor, cpu.szName, static_cast<int>(cpu.dClock * 1e-6));
    const plat::MemoryInfo memory = plat::GetMemoryInfo();
    ReportLog("Mem Total : %.3fMB", static_cast<double>(memory.totalPhysical) / kMegabyte);
    ReportLog("Mem Free : %3.fMB", static_cast<double>(memory.availablePhysical) / kMegabyte);
    ReportLog("Vir Total : %.3fMB", static_cast<double>(memory.totalVirtual) / kMegabyte);
    ReportLog("Vir Free : %3.fMB", static_cast<double>(memory.availableVirtual) / kMegabyte);
    ReportLog("HD Free : %3.fMB", static_cast<double>(GetDiskFreeBytes(nullptr)) / kMegabyte);
    return 1;
}

int LogDisplayInfo(int capsDump) {
    // A failed first line ends the call with 0 before any device is queried.
    if (!ReportLog("Mode : %s", Screen.bWindowMode ? "Window" : "Fullscreen")) return 0;
    ReportLog("Bpp : %d", Screen.nBpp);
    // A Direct3D device context selects the Direct3D block; otherwise only the DirectDraw figures
    // are logged.
    if (Screen.lpDTCon)
        LogDirect3DBlock(capsDump);
    else
        LogDirectDrawBlock();
    return 1;
}
