#include "platform/win32/lock_record.h"

#include <ntsecapi.h>

#include <cstddef>
#include <cstring>

#include "ui/win32/wide.h"

namespace platform::win32 {

// The section begins with this header; the state follows it. Fields that change while the lock
// holds are written with interlocked operations and read as aligned words.
struct LockRecord::Header {
  char magic[8];
  std::uint32_t size;  // of header and state
  std::uint32_t stateSize;
  char nonce[32];
  volatile LONG lockerPid;
  volatile LONG guardianPid;
  volatile LONG relaunchStep;
  LONG reserved;
  volatile LONG64 lockWindow;
};

namespace {

constexpr char kMagic[8] = "Velmora";

std::uintptr_t valueOf(HANDLE h) { return reinterpret_cast<std::uintptr_t>(h); }

// 128 random bits from the system's generator, as 32 hexadecimal digits.
std::optional<std::string> newNonce() {
  unsigned char bits[16];
  if (!RtlGenRandom(bits, sizeof bits)) return std::nullopt;
  std::string nonce;
  for (unsigned char b : bits) {
    nonce += "0123456789abcdef"[b >> 4];
    nonce += "0123456789abcdef"[b & 15];
  }
  return nonce;
}

// An inheritable copy of one of our handles, with `access` (0: the same access).
Handle inheritable(HANDLE source, DWORD access) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, access, TRUE,
                       access ? 0 : DUPLICATE_SAME_ACCESS))
    return {};
  return Handle(copy);
}

std::wstring ownPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// This program with `arguments`, inheriting exactly `handles` and nothing else of ours. No
// start-up feedback: neither a launcher nor a guardian ever shows a window, and the busy pointer
// would otherwise show for seconds over the lock.
Handle startInheriting(const std::string& arguments, std::span<HANDLE> handles) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<std::byte> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return {};
  Handle process;
  if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(), handles.size_bytes(),
                                nullptr, nullptr)) {
    const std::wstring exe = ownPath();
    std::wstring commandLine = L"\"" + exe + L"\" " + ::win32::widen(arguments);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_FORCEOFFFEEDBACK;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION started{};
    if (!exe.empty() && CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                       nullptr, nullptr, &startup.StartupInfo, &started)) {
      CloseHandle(started.hThread);
      process.reset(started.hProcess);
    }
  }
  DeleteProcThreadAttributeList(attributes);
  return process;
}

}  // namespace

HANDLE HandleOf(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

// --- LockRecord

LockRecord::LockRecord(Handle section, Header* view, std::string nonce)
    : section_(std::move(section)), view_(view), nonce_(std::move(nonce)) {}

std::optional<LockRecord> LockRecord::create(std::span<const std::uint8_t> state) {
  static_assert(offsetof(Header, lockWindow) % 8 == 0, "written with interlocked operations");
  const auto nonce = newNonce();
  const std::size_t size = sizeof(Header) + state.size();
  if (!nonce || size > 0x10000) return std::nullopt;
  Handle section(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr));
  auto* view = section ? static_cast<Header*>(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
  if (!view) return std::nullopt;
  std::memcpy(view->magic, kMagic, sizeof kMagic);
  view->size = static_cast<std::uint32_t>(size);
  view->stateSize = static_cast<std::uint32_t>(state.size());
  std::memcpy(view->nonce, nonce->data(), sizeof view->nonce);
  view->lockerPid = static_cast<LONG>(GetCurrentProcessId());
  std::memcpy(view + 1, state.data(), state.size());
  return LockRecord(std::move(section), view, *nonce);
}

std::optional<LockRecord> LockRecord::open(HANDLE inherited, std::string_view nonce) {
  Handle section(inherited);
  auto* view = static_cast<Header*>(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, 0));
  if (!view) {
    section.release();  // not a section: a value that names nothing, or something else of ours
    return std::nullopt;
  }
  LockRecord record(std::move(section), view, std::string(nonce));
  MEMORY_BASIC_INFORMATION mapped{};
  if (!VirtualQuery(view, &mapped, sizeof mapped) || mapped.RegionSize < sizeof(Header)) return std::nullopt;
  if (std::memcmp(view->magic, kMagic, sizeof kMagic) != 0 || view->size > mapped.RegionSize ||
      view->size < sizeof(Header) || view->stateSize != view->size - sizeof(Header))
    return std::nullopt;
  if (nonce.size() != sizeof view->nonce || std::memcmp(view->nonce, nonce.data(), nonce.size()) != 0)
    return std::nullopt;
  return record;
}

std::vector<std::uint8_t> LockRecord::state() const {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(view_.get() + 1);
  return {begin, begin + view_->stateSize};
}

DWORD LockRecord::lockerPid() const { return static_cast<DWORD>(view_->lockerPid); }
void LockRecord::setLockerPid(DWORD pid) { InterlockedExchange(&view_->lockerPid, static_cast<LONG>(pid)); }
DWORD LockRecord::guardianPid() const { return static_cast<DWORD>(view_->guardianPid); }
void LockRecord::setGuardianPid(DWORD pid) { InterlockedExchange(&view_->guardianPid, static_cast<LONG>(pid)); }
HWND LockRecord::lockWindow() const { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(view_->lockWindow)); }
void LockRecord::setLockWindow(HWND window) {
  InterlockedExchange64(&view_->lockWindow, static_cast<LONG64>(reinterpret_cast<std::intptr_t>(window)));
}
int LockRecord::relaunchStep() const { return static_cast<int>(view_->relaunchStep); }
void LockRecord::setRelaunchStep(int step) { InterlockedExchange(&view_->relaunchStep, step); }

// --- Starting a role

Handle StartOutsideTree(Role role, const LockRecord& record, HANDLE standDown) {
  // The launcher puts the new process's handle into our table; the new process waits on us or ends us.
  Handle starter = inheritable(GetCurrentProcess(), PROCESS_DUP_HANDLE | SYNCHRONIZE);
  Handle peer = inheritable(GetCurrentProcess(), kPeerAccess);
  Handle section = inheritable(record.section(), 0);
  Handle event = inheritable(standDown, 0);
  if (!starter || !peer || !section || !event) return {};
  HANDLE handed[] = {starter.get(), peer.get(), section.get(), event.get()};
  const RoleHandles handles{valueOf(peer.get()), valueOf(section.get()), valueOf(event.get()), record.nonce()};
  return startInheriting(LauncherArguments(valueOf(starter.get()), role, handles), handed);
}

// Handle values are multiples of four below 2^31; an exception code, which a launcher that
// crashed would end with, has the top bit set.
Handle Launched(HANDLE launcher) {
  DWORD code = 0;
  if (!GetExitCodeProcess(launcher, &code) || code == 0 || code % 4 != 0 || code >= 0x80000000) return {};
  Handle process(HandleOf(code));
  if (!GetProcessId(process.get())) {
    process.release();
    return {};
  }
  return process;
}

int RunLauncher(const Invocation& invocation) {
  const RoleHandles& h = invocation.handles;
  HANDLE handed[] = {HandleOf(h.peer), HandleOf(h.record), HandleOf(h.standDown)};
  const Handle process = startInheriting(RoleArguments(invocation.starts, h), handed);
  if (!process) return 0;
  const HANDLE starter = HandleOf(invocation.starter);
  HANDLE forStarter = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), process.get(), starter, &forStarter, kPeerAccess, FALSE, 0))
    return static_cast<int>(valueOf(forStarter));
  // A starter that has ended meanwhile is what the new process watches for: it acts on that. One
  // that runs on would think the start failed and start another: this one goes.
  if (WaitForSingleObject(starter, 0) != WAIT_OBJECT_0) TerminateProcess(process.get(), 0);
  return 0;
}

// --- LockerGuard

LockerGuard::LockerGuard(LockRecord record, Handle standDown, Handle guardian)
    : record_(std::move(record)), standDown_(std::move(standDown)), guardian_(std::move(guardian)) {}

LockerGuard::~LockerGuard() = default;

std::unique_ptr<LockerGuard> LockerGuard::open(std::span<const std::uint8_t> state) {
  auto record = LockRecord::create(state);
  Handle standDown(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!record || !standDown) return nullptr;
  return std::unique_ptr<LockerGuard>(new LockerGuard(std::move(*record), std::move(standDown), {}));
}

std::unique_ptr<LockerGuard> LockerGuard::takeOver(const RoleHandles& handed) {
  auto record = LockRecord::open(HandleOf(handed.record), handed.nonce);
  if (!record) return nullptr;
  Handle guardian(HandleOf(handed.peer));
  Handle standDown(HandleOf(handed.standDown));
  if (GetProcessId(guardian.get()) != record->guardianPid() || WaitForSingleObject(standDown.get(), 0) == WAIT_FAILED) {
    guardian.release();
    standDown.release();
    return nullptr;
  }
  record->setLockerPid(GetCurrentProcessId());
  return std::unique_ptr<LockerGuard>(new LockerGuard(std::move(*record), std::move(standDown), std::move(guardian)));
}

bool LockerGuard::startGuardian() {
  guardian_.reset();
  launcher_ = StartOutsideTree(Role::Guardian, record_, standDown_.get());
  return static_cast<bool>(launcher_);
}

bool LockerGuard::guardianRunning() {
  if (launcher_) {
    if (WaitForSingleObject(launcher_.get(), 0) == WAIT_TIMEOUT) return true;
    guardian_ = Launched(launcher_.get());
    launcher_.reset();
  }
  return guardian_ && WaitForSingleObject(guardian_.get(), 0) == WAIT_TIMEOUT;
}

// A guardian being started sees the event as it starts and ends at once. One that does not end
// in time is ended: after an unlock no guardian is left.
void LockerGuard::standDown() {
  SetEvent(standDown_.get());
  if (launcher_ && WaitForSingleObject(launcher_.get(), 5000) == WAIT_OBJECT_0) guardian_ = Launched(launcher_.get());
  launcher_.reset();
  if (guardian_ && WaitForSingleObject(guardian_.get(), 3000) == WAIT_TIMEOUT) {
    TerminateProcess(guardian_.get(), 0);
    WaitForSingleObject(guardian_.get(), 1000);
  }
  guardian_.reset();
}

}  // namespace platform::win32
