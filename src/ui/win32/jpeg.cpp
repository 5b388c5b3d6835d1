// The JPEG pictures compiled into the program, decoded by the system's image decoder (WIC).
#include "ui/win32/jpeg.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <limits>

namespace ui::win32 {

namespace {

// Owns one COM interface pointer.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }
  void** outVoid() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// COM is started once, on the UI thread, the first time a JPEG is needed, and stays up until
// the program ends. A thread that already runs COM in the other model is fine for WIC too.
bool comReady() {
  static const bool ready = [] {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
  }();
  return ready;
}

}  // namespace

HBITMAP loadJpegResource(HINSTANCE instance, int id) {
  HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (!res) return nullptr;
  const DWORD size = SizeofResource(instance, res);
  HGLOBAL global = LoadResource(instance, res);
  auto* bytes = global ? static_cast<BYTE*>(LockResource(global)) : nullptr;
  if (!bytes || size == 0 || !comReady()) return nullptr;

  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.outVoid())) ||
      FAILED(factory->CreateStream(stream.out())) || FAILED(stream->InitializeFromMemory(bytes, size)) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out())) || FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&width, &height)))
    return nullptr;
  // 32 bits a pixel: every row is already DWORD-aligned, and the byte count must fit a UINT.
  const std::uint64_t stride = std::uint64_t{width} * 4;
  const std::uint64_t bufferSize = stride * height;
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
      bufferSize > std::numeric_limits<UINT>::max())
    return nullptr;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC hands the rows out
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bufferSize),
                                   static_cast<BYTE*>(bits)))) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace ui::win32
