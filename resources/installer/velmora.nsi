; Velmora's setup program: installs for the current user only, with no administrator rights, into
; %LOCALAPPDATA%\Programs\Velmora, where the user can write stop.sys; adds a Start-menu shortcut and
; an entry in the user's list of installed programs. Run over an installed Velmora it upgrades it:
; the program and the guide are replaced, stop.sys (the password and the run parameters) is kept
; byte for byte.
;
; The top-level CMake build makes it with makensis and passes:
;   VERSION      the project's version (1.5.2)
;   PROGRAM_DIR  the folder of the 64-bit Velmora.exe and its fresh stop.sys
;   OUTFILE      the setup program to write
;
; Uninstaller command line: /S uninstalls silently and keeps stop.sys; /REMOVESETTINGS removes
; stop.sys too, without asking. Asked interactively, it is removed only when the user agrees.
; Both programs refuse to run while Velmora runs (exit code 2 when silent).

!ifndef VERSION | PROGRAM_DIR | OUTFILE
  !error "makensis -DVERSION=x.y.z -DPROGRAM_DIR=<folder of Velmora.exe and stop.sys> -DOUTFILE=<setup.exe>"
!endif

Unicode true
; The 64-bit stub: it runs where only 64-bit Windows programs do.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
; A file that cannot be written stops the install (silently too) instead of being skipped.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinCore.nsh
!include Win\WinNT.nsh
!include Win\WinError.nsh
!define /ifndef OPEN_EXISTING 3

!define PUBLISHER "Velmora 工作室"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; Created by every running Velmora; see the program's start-up.
!define RUNNING_MUTEX "Local\Velmora.Running"
!define GUIDE "使用说明.txt"
; What the script exits with when it refuses to go on.
!define EXIT_REFUSED 2

Name "Velmora"
Caption "Velmora ${VERSION} 安装"
UninstallCaption "Velmora ${VERSION} 卸载"
BrandingText "Velmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Velmora"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

; ---- pages ------------------------------------------------------------------------------------

!define MUI_ICON "${__FILEDIR__}/../art/icon.ico"
!define MUI_UNICON "${__FILEDIR__}/../art/icon.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/../art/wizard.bmp"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "此程序将把 Velmora ${VERSION} 安装到你的用户文件夹，不需要管理员权限。$\r$\n$\r$\n已安装的 Velmora 会被升级：程序更新，密码和运行参数（stop.sys）保持不变。$\r$\n$\r$\n安装前请先退出 Velmora。$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Velmora.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Velmora"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Velmora ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© ${PUBLISHER}"

; ---- Velmora must not run while its files change -------------------------------------------------

; Neither program ever ends a Velmora: ending a locked one from here would be a way past its lock.
; They wait for the user to close it, or give up. A running Velmora shows in two ways: Windows does
; not let a program file be opened for writing while a process runs from it (any Velmora process
; started from this folder), and the program's single-instance mutex exists while a copy started
; from anywhere else runs in this session.
Var Running  ; 1 when VelmoraRunning found a Velmora, else 0

!macro VELMORA_CLOSED_CHECK UN WHAT
Function ${UN}VelmoraRunning
  Push $0
  Push $1
  StrCpy $Running 0
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p.r0 ?e'
  Pop $1
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $Running 1
  ${ElseIf} $1 = ${ERROR_ACCESS_DENIED}
    ; The mutex exists but is closed to us: a Velmora run as administrator.
    StrCpy $Running 1
  ${ElseIf} ${FileExists} "$INSTDIR\Velmora.exe"
    ; Every sharing mode is offered, so that only a running image (or another writer) refuses.
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\Velmora.exe", i ${GENERIC_WRITE}, \
        i ${FILE_SHARE_READ}|${FILE_SHARE_WRITE}|${FILE_SHARE_DELETE}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p.r0 ?e'
    Pop $1
    ${If} $0 P<> ${INVALID_HANDLE_VALUE}
      System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $1 = ${ERROR_SHARING_VIOLATION}
      StrCpy $Running 1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Returns once no Velmora runs; else asks the user to close it and look again, or to give up:
; then the program ends with EXIT_REFUSED, having changed nothing. Silent, it gives up at once.
Function ${UN}RequireVelmoraClosed
again:
  Call ${UN}VelmoraRunning
  StrCmp $Running 0 closed
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Velmora 正在运行。${WHAT}前必须先退出它：已锁定时先用密码解锁，再在菜单“操作”里选“退出”。$\r$\n$\r$\n退出后按“重试”继续；按“取消”结束${WHAT}，什么也不改动。" \
      /SD IDCANCEL IDRETRY again
  SetErrorLevel ${EXIT_REFUSED}
  Quit
closed:
FunctionEnd
!macroend
!insertmacro VELMORA_CLOSED_CHECK "" "安装"
!insertmacro VELMORA_CLOSED_CHECK "un." "卸载"

; ---- install ------------------------------------------------------------------------------------

Function .onInit
  Call RequireVelmoraClosed
FunctionEnd

; The folder may have changed on the page: look again where the files will go.
Function DirectoryLeave
  Call RequireVelmoraClosed
FunctionEnd

Section "Velmora"
  SectionIn RO
  Call RequireVelmoraClosed
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/Velmora.exe"
  File "/oname=${GUIDE}" "${__FILEDIR__}/../${GUIDE}"
  ; stop.sys holds the password and the run parameters: an installed one stays as it is.
  SetOverwrite off
  File "${PROGRAM_DIR}/stop.sys"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\Velmora.exe" "" "" 0 SW_SHOWNORMAL "" "Velmora 屏幕锁"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Velmora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velmora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://velmora.example/"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; ---- uninstall ----------------------------------------------------------------------------------

Var RemoveSettings

Function un.onInit
  Call un.RequireVelmoraClosed
FunctionEnd

Section "Uninstall"
  ; The program first: should it be in use after all, nothing else has been removed.
  ClearErrors
  Delete "$INSTDIR\Velmora.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "无法删除 $INSTDIR\Velmora.exe：它可能正在运行。请先退出 Velmora，再卸载。" /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}

  ; stop.sys holds the password and the run parameters: it goes only when the user says so.
  StrCpy $RemoveSettings 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveSettings 1
  ${ElseIf} ${FileExists} "$INSTDIR\stop.sys"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "是否同时删除设置文件 stop.sys？$\r$\n$\r$\n它保存着解锁密码和运行参数。保留它，以后重新安装 Velmora 时仍使用原来的密码和设置。" \
        /SD IDNO IDNO keep_settings
    StrCpy $RemoveSettings 1
  keep_settings:
  ${EndIf}
  ${If} $RemoveSettings = 1
    Delete "$INSTDIR\stop.sys"
  ${EndIf}

  Delete "$INSTDIR\${GUIDE}"
  Delete "$SMPROGRAMS\Velmora.lnk"
  ; The autorun value, if Velmora wrote it for this copy (its path in quotes; bare, too): a value
  ; that starts another copy is not ours to remove.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Velmora"
  ${If} $0 == '"$INSTDIR\Velmora.exe"'
  ${OrIf} $0 == "$INSTDIR\Velmora.exe"
    DeleteRegValue HKCU "${RUN_KEY}" "Velmora"
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  ; Only an empty folder goes: a kept stop.sys, or files of the user's own, stay.
  RMDir "$INSTDIR"
  ; Last, so that the entry stays while anything above is still to do.
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
