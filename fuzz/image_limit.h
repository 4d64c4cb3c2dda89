// The most pixels the image fuzz targets decode. An image of the largest size the player
// takes (8192 x 8192) costs seconds in this sanitized build whatever its file holds (a tiny
// progressive JPEG that declares it decodes to grey), so a target that took it could not keep
// each input well under libFuzzer's per-input bound on a busy machine. At 512 x 512 pixels
// (or as many in another shape, up to 8192 wide or high) an image costs at most some tenths
// of a second there; the decoders run the same code at every size, and the largest images
// have a unit test with a bound of their own (tests/platform/image_decoder_test.cpp).
#pragma once

constexpr long long kFuzzMaxImagePixels = 512 * 512;
