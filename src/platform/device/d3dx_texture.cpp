/*
 * Loads an image file into a one-level texture, with one colour optionally made transparent.
 * D3DXCreateTextureFromFileExA decodes the file and creates the texture through the device at the
 * requested size or the image's size. It then passes the texture's storage to WriteImageTexels,
 * which picks a per-pixel conversion by texture format and hands it to WriteTexels for a
 * row-by-row copy.
 */
#include "platform/device/d3dx_texture.h"

#include <algorithm>

#include "platform/os/threads.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

// Every row is a cancellation point, as in the decoder: a large texture takes long to fill.
template <class Pixel, class Convert>
void WriteTexels(const DecodedImage& image, D3DCOLOR key, SoftSurface& t, Convert convert) {
    // Only the overlap of image and texture is copied, with no scaling. A 100x50 image in a 64x64
    // texture writes 64 columns and 50 rows, and this loop writes no texel outside that.
    const int w = std::min(image.width, t.Width()), h = std::min(image.height, t.Height());
    for (int y = 0; y < h; ++y) {
        CancellationPoint();
        auto* d = reinterpret_cast<Pixel*>(t.Row(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = image.ColourAt(x, y);
            // A key of 0 turns keying off, so black pixels are then converted like any other
            // colour.
            d[x] = (key != 0 && c == key) ? Pixel{0} : convert(c);
        }
    }
}

}  // namespace

void WriteImageTexels(const DecodedImage& image, D3DCOLOR key, SoftSurface& t) {
    switch (t.Format()) {
        case D3DFMT_A8R8G8B8:
            WriteTexels<std::uint32_t>(image, key, t, [](std::uint32_t c) { return c; });
            break;
        case D3DFMT_X8R8G8B8:
            // The top byte is forced to 0xFF, so every texel of this format reads as opaque.
            WriteTexels<std::uint32_t>(image, key, t,
                                       [](std::uint32_t c) { return 0xFF000000u | c; });
            break;
        case D3DFMT_A1R5G5B5:
        case D3DFMT_R5G6B5: {
            const D3DFORMAT f = t.Format();
            WriteTexels<std::uint16_t>(image, key, t, [f](std::uint32_t c) {
                return static_cast<std::uint16_t>(ArgbToPixel(f, c));
            });
            break;
        }
        // A texture in any other format is left unwritten.
        default:
            break;
    }
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width,
                                     UINT height, UINT, DWORD usage, D3DFORMAT format, DWORD pool,
                                     DWORD, DWORD, D3DCOLOR colorKey, void*, PALETTEENTRY*,
                                     IDirect3DTexture9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !file) return D3DERR_INVALIDCALL;
    DecodedImage image;
    if (!LoadImageFile(file, false, image, nullptr)) return D3DXERR_INVALIDDATA;
    if (pool == D3DPOOL_MANAGED && FailStep("d3d_video_memory")) return D3DERR_OUTOFVIDEOMEMORY;
    // Both 0 and D3DX_DEFAULT take the image's size. Any other value goes to CreateTexture
    // unchanged, and the image is then cropped to it rather than scaled.
    const UINT w = (width == 0 || width == D3DX_DEFAULT) ? static_cast<UINT>(image.width) : width;
    const UINT h =
        (height == 0 || height == D3DX_DEFAULT) ? static_cast<UINT>(image.height) : height;
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = device->CreateTexture(w, h, 1, usage, format, pool, &texture, nullptr);
    if (FAILED(hr)) return hr;
    WriteImageTexels(image, colorKey, texture->Pixels());
    *out = texture;
    return D3D_OK;
}

}  // namespace plat
