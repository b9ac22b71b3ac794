/*
 * Turns the bytes of a PNG into an Image of tightly packed RGBA pixels, four bytes each. The WIC
 * objects form a chain: a memory stream feeds the decoder, its first frame feeds a format
 * converter, and CopyPixels pulls the pixels through. The steps share one HRESULT and run only
 * while it holds success, so the first failure skips the rest and becomes the error text.
 */
#include "platform/windows/wic_image_decoder.h"

#include <limits>

#include <windows.h>

#include <wincodec.h>

#include "platform/windows/com_apartment.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

Status decode_failure(HRESULT result) {
    return failure("Unable to decode PNG image: " +
                   os_error_description(static_cast<std::uint32_t>(result)));
}

} // namespace

Result<Image> WicImageDecoder::decode_png(std::span<const std::uint8_t> png) {
    // Locals are destroyed in reverse order, so the COM pointers below release their objects
    // before the apartment goes.
    ComApartment apartment;
    if (!apartment.usable()) {
        return decode_failure(apartment.result());
    }
    // The stream takes its length as a DWORD; a longer span would be cut short by the cast below.
    if (png.size() > std::numeric_limits<DWORD>::max()) {
        return decode_failure(E_INVALIDARG);
    }

    ComPtr<IWICImagingFactory> factory;
    HRESULT result =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.receive()));
    ComPtr<IWICStream> stream;
    if (SUCCEEDED(result)) {
        result = factory->CreateStream(stream.receive());
    }
    // The stream refers to the caller's bytes without copying them, so they must stay valid until
    // CopyPixels is done.
    if (SUCCEEDED(result)) {
        // WIC only reads the buffer, but its signature takes a mutable pointer.
        result = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                              static_cast<DWORD>(png.size()));
    }
    // The PNG decoder by name, so other formats are refused rather than decoded by accident.
    ComPtr<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(result)) {
        result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.receive());
    }
    if (SUCCEEDED(result)) {
        result = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result)) {
        result = decoder->GetFrame(0, frame.receive());
    }
    ComPtr<IWICFormatConverter> converter;
    if (SUCCEEDED(result)) {
        result = factory->CreateFormatConverter(converter.receive());
    }
    if (SUCCEEDED(result)) {
        result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) {
        result = converter->GetSize(&width, &height);
    }
    if (FAILED(result)) {
        return decode_failure(result);
    }
    // Widened to 64 bits before multiplying, so the product cannot wrap before the check: 40000 x
    // 30000 x 4 is 4,800,000,000, above the UINT limit of 4,294,967,295, and is refused.
    const std::uint64_t byte_count = std::uint64_t{width} * height * 4;
    if (byte_count > std::numeric_limits<UINT>::max()) {
        return decode_failure(WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    }
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(byte_count))};
    result =
        converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(byte_count), image.rgba.data());
    if (FAILED(result)) {
        return decode_failure(result);
    }
    return image;
}

} // namespace zentrivo::windows
