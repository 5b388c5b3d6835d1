#include "processes.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <cwctype>

#include "handle.h"
#include "text.h"

namespace vdrive {

namespace {

bool sameName(std::wstring a, std::wstring b) {
  for (auto* s : {&a, &b})
    for (auto& c : *s) c = static_cast<wchar_t>(std::towlower(c));
  return a == b;
}

// From the process's own parameters, as a debugger reads them: its PEB, then the command line the
// parameters point to.
std::wstring commandLineOf(DWORD pid) {
  const Handle process{OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)};
  if (!process.value) return {};
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(process.value, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return {};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!ReadProcessMemory(process.value, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
      !ReadProcessMemory(process.value, peb.ProcessParameters, &parameters, sizeof parameters, nullptr))
    return {};
  std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  if (!ReadProcessMemory(process.value, parameters.CommandLine.Buffer, text.data(), parameters.CommandLine.Length, nullptr))
    return {};
  return text;
}

}  // namespace

std::vector<ProcessEntry> processesNamed(const std::wstring& exe) {
  std::vector<ProcessEntry> found;
  const Handle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.value, &entry); more; more = Process32NextW(snapshot.value, &entry))
    if (sameName(entry.szExeFile, exe))
      found.push_back({entry.th32ProcessID, entry.th32ParentProcessID, commandLineOf(entry.th32ProcessID)});
  return found;
}

std::wstring roleOf(const std::wstring& commandLine) {
  // Past the program's name, quoted or not.
  size_t at = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') at = commandLine.find(L'"', 1);
  else at = commandLine.find(L' ');
  at = commandLine.find_first_not_of(L' ', at == std::wstring::npos ? commandLine.size() : at + 1);
  if (at == std::wstring::npos) return L"program";
  const std::wstring first = commandLine.substr(at, commandLine.find(L' ', at) - at);
  const size_t name = first.find_first_not_of(L"/-");
  return name == std::wstring::npos ? first : first.substr(name, first.find_first_of(L":=", name) - name);
}

bool endProcess(DWORD pid) {
  const Handle process{OpenProcess(PROCESS_TERMINATE, FALSE, pid)};
  return process.value && TerminateProcess(process.value, 1);
}

bool crashProcess(DWORD pid) {
  const Handle process{OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                       PROCESS_VM_WRITE | PROCESS_VM_READ,
                                   FALSE, pid)};
  if (!process.value) return false;
  const Handle thread{CreateRemoteThread(process.value, nullptr, 0, nullptr, nullptr, 0, nullptr)};
  return thread.value != nullptr;
}

// The DBWIN protocol: a viewer owns the buffer and two events; a writer waits for "buffer ready",
// fills in its process id and text, and sets "data ready".
bool followDebugOutput(DWORD lifetimeMs) {
  struct Buffer {
    DWORD pid;
    char text[4096 - sizeof(DWORD)];
  };
  const Handle bufferReady{CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY")};
  const bool another = GetLastError() == ERROR_ALREADY_EXISTS;
  const Handle dataReady{CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY")};
  const Handle mapping{CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Buffer), L"DBWIN_BUFFER")};
  const auto* buffer = mapping.value ? static_cast<const Buffer*>(MapViewOfFile(mapping.value, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  if (another || !bufferReady.value || !dataReady.value || !buffer) {
    fail(L"cannot follow the debug output (another viewer?)");
    return false;
  }
  out(L"ready");
  const ULONGLONG deadline = GetTickCount64() + lifetimeMs;
  SetEvent(bufferReady.value);
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    if (WaitForSingleObject(dataReady.value, static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0) break;
    std::string text(buffer->text, strnlen(buffer->text, sizeof buffer->text));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    out(std::to_wstring(buffer->pid) + L"\t" + escaped(wide));
    SetEvent(bufferReady.value);
  }
  UnmapViewOfFile(buffer);
  return true;
}

}  // namespace vdrive
