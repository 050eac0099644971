// Capture through WASAPI in shared mode: the default capture endpoint of the console role, its own
// mix format, and an event-driven capture client whose packets a worker thread of ours hands to
// the data callback.
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "os/audio_capture.h"
#include "os/win32/win_error.h"

namespace yx::os {
namespace {

template <class T>
struct ComRelease {
  void operator()(T* p) const { if (p) p->Release(); }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

struct CoTaskFree {
  void operator()(void* p) const { CoTaskMemFree(p); }
};

Failure hresult_failure(HRESULT hr) { return fail(win32::hresult_text(hr)); }

// COM for the calling thread, in the multithreaded apartment, for as long as the thread lives.
// A thread already in another apartment keeps it (RPC_E_CHANGED_MODE); WASAPI works in both.
void ensure_com() {
  thread_local struct Com {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~Com() { if (SUCCEEDED(hr)) CoUninitialize(); }
  } com;
}

// The format tag that a WAVE_FORMAT_EXTENSIBLE sub-format stands for: the KSDATAFORMAT_SUBTYPE
// GUIDs of the plain formats are {tag-0000-0010-8000-00AA00389B71}. 0 for any other sub-format.
WORD tag_of_subformat(const GUID& sub) {
  static constexpr GUID kBase = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
  const bool plain = sub.Data1 <= 0xFFFF && sub.Data2 == kBase.Data2 && sub.Data3 == kBase.Data3 &&
                     std::equal(std::begin(sub.Data4), std::end(sub.Data4), std::begin(kBase.Data4));
  return plain ? static_cast<WORD>(sub.Data1) : 0;
}

// The shared-mode format of the device in the layer's terms.
InputConfig config_of(const WAVEFORMATEX& format) {
  InputConfig c{format.nChannels, format.nSamplesPerSec, SampleFormat::Other, {}};
  WORD tag = format.wFormatTag;
  WORD bits = format.wBitsPerSample;
  if (tag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
    // 24 valid bits in 32-bit containers are 32-bit samples for the converter.
    tag = tag_of_subformat(reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat);
  }
  if (tag == WAVE_FORMAT_IEEE_FLOAT && bits == 32) c.format = SampleFormat::F32, c.format_name = "F32";
  else if (tag == WAVE_FORMAT_IEEE_FLOAT && bits == 64) c.format = SampleFormat::F64, c.format_name = "F64";
  else if (tag == WAVE_FORMAT_PCM && bits == 8) c.format = SampleFormat::U8, c.format_name = "U8";
  else if (tag == WAVE_FORMAT_PCM && bits == 16) c.format = SampleFormat::I16, c.format_name = "I16";
  else if (tag == WAVE_FORMAT_PCM && bits == 24) c.format = SampleFormat::I24, c.format_name = "I24";
  else if (tag == WAVE_FORMAT_PCM && bits == 32) c.format = SampleFormat::I32, c.format_name = "I32";
  else c.format_name = "format " + std::to_string(tag) + " with " + std::to_string(bits) + " bits";
  return c;
}

class WasapiStream : public InputStream {
 public:
  // `silent_byte` fills a packet marked silent (0x80 for unsigned 8-bit samples, else 0).
  WasapiStream(ComPtr<IAudioClient> client, ComPtr<IAudioCaptureClient> capture, HANDLE audio_event,
               std::size_t frame_bytes, BYTE silent_byte, InputDataCallback on_data, InputErrorCallback on_error)
      : client_(std::move(client)), capture_(std::move(capture)), audio_event_(audio_event),
        stop_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), frame_bytes_(frame_bytes), silent_byte_(silent_byte),
        on_data_(std::move(on_data)), on_error_(std::move(on_error)) {
    worker_ = std::thread([this] { run(); });
  }

  ~WasapiStream() override {
    SetEvent(stop_event_);
    worker_.join();  // after this no callback runs
    client_->Stop();
    CloseHandle(stop_event_);
    CloseHandle(audio_event_);
  }

  Status start() override {
    if (HRESULT hr = client_->Start(); FAILED(hr)) return hresult_failure(hr);
    return {};
  }

 private:
  void run() {
    ensure_com();
    const HANDLE events[2] = {stop_event_, audio_event_};
    for (;;) {
      const DWORD woke = WaitForMultipleObjects(2, events, FALSE, INFINITE);
      if (woke != WAIT_OBJECT_0 + 1) return;  // stopped, or the wait itself failed
      if (HRESULT hr = drain(); FAILED(hr)) {
        on_error_(win32::hresult_text(hr));
        return;  // a lost device does not come back to this client
      }
    }
  }

  // Hands every packet waiting in the endpoint buffer to the data callback.
  HRESULT drain() {
    for (;;) {
      UINT32 frames_in_packet = 0;
      if (HRESULT hr = capture_->GetNextPacketSize(&frames_in_packet); FAILED(hr)) return hr;
      if (frames_in_packet == 0) return S_OK;
      BYTE* data = nullptr;
      UINT32 frames = 0;
      DWORD flags = 0;
      if (HRESULT hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr); FAILED(hr)) return hr;
      const std::size_t bytes = static_cast<std::size_t>(frames) * frame_bytes_;
      if (bytes > 0) {
        if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
          // The packet's content is to be taken as silence, whatever the buffer holds.
          silence_.assign(bytes, silent_byte_);
          on_data_(silence_.data(), bytes);
        } else {
          on_data_(data, bytes);
        }
      }
      if (HRESULT hr = capture_->ReleaseBuffer(frames); FAILED(hr)) return hr;
    }
  }

  ComPtr<IAudioClient> client_;
  ComPtr<IAudioCaptureClient> capture_;
  HANDLE audio_event_;
  HANDLE stop_event_;
  std::size_t frame_bytes_;
  BYTE silent_byte_;
  InputDataCallback on_data_;
  InputErrorCallback on_error_;
  std::vector<BYTE> silence_;
  std::thread worker_;
};

class WasapiDevice : public InputDevice {
 public:
  explicit WasapiDevice(ComPtr<IMMDevice> device) : device_(std::move(device)) {}

  Result<InputConfig> default_input_config() override {
    auto format = mix_format();
    if (!format) return std::move(format).take_failure();
    return config_of(*format->get());
  }

  Result<std::unique_ptr<InputStream>> build_input_stream(const InputConfig& config, InputDataCallback on_data,
                                                          InputErrorCallback on_error) override {
    ensure_com();
    auto client = activate();
    if (!client) return std::move(client).take_failure();
    WAVEFORMATEX* raw_format = nullptr;
    if (HRESULT hr = (*client)->GetMixFormat(&raw_format); FAILED(hr)) return hresult_failure(hr);
    std::unique_ptr<WAVEFORMATEX, CoTaskFree> format(raw_format);
    // Shared mode runs in the mix format only: the stream's format must be the device's own.
    const InputConfig own = config_of(*format);
    if (own.channels != config.channels || own.sample_rate != config.sample_rate || own.format != config.format)
      return hresult_failure(AUDCLNT_E_UNSUPPORTED_FORMAT);

    if (HRESULT hr = (*client)->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0,
                                           format.get(), nullptr);
        FAILED(hr))
      return hresult_failure(hr);
    HANDLE audio_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!audio_event) return fail(win32::last_error_hresult_text());
    if (HRESULT hr = (*client)->SetEventHandle(audio_event); FAILED(hr)) {
      CloseHandle(audio_event);
      return hresult_failure(hr);
    }
    IAudioCaptureClient* raw_capture = nullptr;
    if (HRESULT hr = (*client)->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&raw_capture));
        FAILED(hr)) {
      CloseHandle(audio_event);
      return hresult_failure(hr);
    }
    auto stream = std::make_unique<WasapiStream>(std::move(*client), ComPtr<IAudioCaptureClient>(raw_capture),
                                                 audio_event, format->nBlockAlign,
                                                 config.format == SampleFormat::U8 ? BYTE{0x80} : BYTE{0},
                                                 std::move(on_data), std::move(on_error));
    return std::unique_ptr<InputStream>(std::move(stream));
  }

 private:
  Result<ComPtr<IAudioClient>> activate() {
    IAudioClient* client = nullptr;
    if (HRESULT hr = device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
        FAILED(hr))
      return hresult_failure(hr);
    return ComPtr<IAudioClient>(client);
  }

  Result<std::unique_ptr<WAVEFORMATEX, CoTaskFree>> mix_format() {
    ensure_com();
    auto client = activate();
    if (!client) return std::move(client).take_failure();
    WAVEFORMATEX* format = nullptr;
    if (HRESULT hr = (*client)->GetMixFormat(&format); FAILED(hr)) return hresult_failure(hr);
    return std::unique_ptr<WAVEFORMATEX, CoTaskFree>(format);
  }

  ComPtr<IMMDevice> device_;
};

class WasapiHost : public AudioHost {
 public:
  std::unique_ptr<InputDevice> default_input_device() override {
    ensure_com();
    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&enumerator))))
      return nullptr;
    ComPtr<IMMDeviceEnumerator> owner(enumerator);
    IMMDevice* device = nullptr;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, &device))) return nullptr;  // E_NOTFOUND: none
    return std::make_unique<WasapiDevice>(ComPtr<IMMDevice>(device));
  }
};

}  // namespace

AudioHost& system_audio_host() {
  static WasapiHost host;
  return host;
}

}  // namespace yx::os
