; The per-user installer of Zentrivo. scripts/windows/make-installer.sh compiles it and passes:
;   VERSION          the product's version (from the repository's VERSION file)
;   NUMERIC_VERSION  the same as four numbers, for the file's version resource
;   PROGRAM          the built zentrivo.exe
;   ICON             the program's icon
;   OUTFILE          the installer to write
;
; Everything goes to the user's own folders and keys, so no administrator rights are asked for.
; The settings (%APPDATA%\app.zentrivo.desktop) belong to the user and survive an upgrade and,
; unless the user asks otherwise, an uninstall.

!ifndef VERSION | NUMERIC_VERSION | PROGRAM | ICON | OUTFILE
    !error "make-installer.sh passes VERSION, NUMERIC_VERSION, PROGRAM, ICON and OUTFILE"
!endif

Unicode true
; Zentrivo is a 64-bit program; a 64-bit installer also reads the registry without redirection.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "Zentrivo"
!define PUBLISHER "Zentrivo"
!define IDENTIFIER "app.zentrivo.desktop"
!define EXE "zentrivo.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentrivo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Zentrivo"
; The program's single-instance window: message-only, of this class, titled with the identifier.
!define INSTANCE_WINDOW_CLASS "ZentrivoMessageWindow"
; The message that asks the running program to end as its tray's Exit does.
!define QUIT_REQUEST_MESSAGE "app.zentrivo.desktop.quit-request"
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${NUMERIC_VERSION}"
VIFileVersion "${NUMERIC_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_COMPONENTSPAGE_NODESC
; The installer changes nothing of the system's, so the usual advice to close every other program
; does not apply; only a running Zentrivo is closed, and the page says so.
!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT} ${VERSION} for you alone; it needs no \
    administrator rights.$\r$\n$\r$\nIf ${PRODUCT} is running, Setup closes it. Your settings \
    are kept.$\r$\n$\r$\nClick Next to continue."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Ends the running copy, wherever it was started from, so its executable can be replaced or
; removed. Only one copy ever runs: it owns the single-instance window. It is asked first, with the
; message the program registers under this name (src/platform/windows/win32_quit_request.h), and
; ends as its tray's Exit ends it: a mouse button it holds is released and its tray icon goes at
; once.
; Only a copy that has not ended after 5 seconds is ended by force, with exit status 1.
!macro END_RUNNING_ZENTRIVO prefix
Function ${prefix}EndRunningZentrivo
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    ; HWND_MESSAGE (-3) is the parent of every message-only window.
    FindWindow $0 "${INSTANCE_WINDOW_CLASS}" "${IDENTIFIER}" -3
    ${If} $0 <> 0
        DetailPrint "Closing the running ${PRODUCT}"
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
        ; SYNCHRONIZE | PROCESS_TERMINATE, taken before the request so that the handle is the
        ; copy's own even when it ends at once.
        System::Call 'kernel32::OpenProcess(i 0x00100001, i 0, i r1) p .r2'
        System::Call 'user32::RegisterWindowMessageW(w "${QUIT_REQUEST_MESSAGE}") i .r3'
        ${If} $3 <> 0
            System::Call 'user32::PostMessageW(p r0, i r3, p 0, p 0)'
        ${EndIf}
        ${If} $2 P<> 0
            ; WAIT_OBJECT_0 (0) once the copy has ended.
            System::Call 'kernel32::WaitForSingleObject(p r2, i 5000) i .r4'
            ${If} $4 <> 0
                DetailPrint "${PRODUCT} did not close within 5 seconds; ending it"
                System::Call 'kernel32::TerminateProcess(p r2, i 1)'
                System::Call 'kernel32::WaitForSingleObject(p r2, i 10000)'
            ${EndIf}
            System::Call 'kernel32::CloseHandle(p r2)'
        ${Else}
            ; Without a handle the copy can only be watched through its window.
            StrCpy $4 0
            ${DoWhile} $4 < 50
                Sleep 100
                FindWindow $0 "${INSTANCE_WINDOW_CLASS}" "${IDENTIFIER}" -3
                ${If} $0 = 0
                    ${Break}
                ${EndIf}
                IntOp $4 $4 + 1
            ${Loop}
        ${EndIf}
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro END_RUNNING_ZENTRIVO ""
!insertmacro END_RUNNING_ZENTRIVO "un."

; Sets $R9 to 1 when the runtime file exists below the folder on the stack.
Function RuntimeFolderUsable
    Exch $0
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\EBWebView\x64\EmbeddedBrowserWebView.dll"
        StrCpy $R9 1
    ${EndIf}
    Pop $0
FunctionEnd

; The places Zentrivo itself looks in for a WebView2 runtime of one channel (the Evergreen runtime,
; or the Beta, Dev or Canary build of Edge, which carry it too): the runtime folder recorded by its
; updater (machine-wide in the 32-bit registry view, or for this user), then the recorded version
; in the channel's standard folder.
!macro LOOK_FOR_WEBVIEW2 root standard_folder client channel_folder
    ReadRegStr $0 ${root} "SOFTWARE\Microsoft\EdgeUpdate\ClientState\${client}" "EBWebView"
    Push $0
    Call RuntimeFolderUsable
    ReadRegStr $0 ${root} "SOFTWARE\Microsoft\EdgeUpdate\Clients\${client}" "pv"
    ${If} $0 != ""
    ${AndIf} $0 != "0.0.0.0"
        Push "${standard_folder}\${channel_folder}\$0"
        Call RuntimeFolderUsable
    ${EndIf}
!macroend

!macro LOOK_FOR_WEBVIEW2_CHANNEL client channel_folder
    SetRegView 32
    !insertmacro LOOK_FOR_WEBVIEW2 HKLM "$PROGRAMFILES32" "${client}" "${channel_folder}"
    SetRegView lastused
    !insertmacro LOOK_FOR_WEBVIEW2 HKCU "$LOCALAPPDATA" "${client}" "${channel_folder}"
!macroend

Function WarnWhenWebView2IsMissing
    Push $0
    Push $1
    Push $2
    StrCpy $R9 0
    !insertmacro LOOK_FOR_WEBVIEW2_CHANNEL "${WEBVIEW2_CLIENT}" "Microsoft\EdgeWebView\Application"
    !insertmacro LOOK_FOR_WEBVIEW2_CHANNEL "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}" \
        "Microsoft\Edge Beta\Application"
    !insertmacro LOOK_FOR_WEBVIEW2_CHANNEL "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}" \
        "Microsoft\Edge Dev\Application"
    !insertmacro LOOK_FOR_WEBVIEW2_CHANNEL "{65C35B14-6C1D-4122-AC46-7148CC9D6497}" \
        "Microsoft\Edge SxS\Application"
    ; A fixed-version folder named by the environment; a relative one belongs to the program.
    ReadEnvStr $0 "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"
    ${If} $0 != ""
        StrCpy $1 $0 1 1
        StrCpy $2 $0 2
        ${If} $1 != ":"
        ${AndIf} $2 != "\\"
            StrCpy $0 "$INSTDIR\$0"
        ${EndIf}
    ${EndIf}
    Push $0
    Call RuntimeFolderUsable
    ${If} $R9 = 0
        DetailPrint "The Microsoft Edge WebView2 Runtime was not found."
        MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} shows its pages with the Microsoft Edge \
            WebView2 Runtime, which was not found on this computer.$\r$\n$\r$\nWindows 11 \
            includes it. Otherwise, get the Evergreen WebView2 Runtime from Microsoft's \
            download page:$\r$\n${WEBVIEW2_DOWNLOAD}$\r$\n$\r$\n${PRODUCT} is installed either \
            way and shows its pages once the runtime is there." /SD IDOK
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

Section "${PRODUCT}" ProgramSection
    SectionIn RO
    Call EndRunningZentrivo
    SetOutPath "$INSTDIR"
    File "/oname=${EXE}" "${PROGRAM}"
    File "/oname=zentrivo.ico" "${ICON}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\zentrivo.ico" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zentrivo.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

    Call WarnWhenWebView2IsMissing
SectionEnd

Section "un.${PRODUCT}" UninstallProgramSection
    SectionIn RO
    Call un.EndRunningZentrivo
    Delete "$INSTDIR\${EXE}"
    Delete "$INSTDIR\zentrivo.ico"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Only an empty folder goes: the user may have put files of their own there.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ; The web view's cache; nothing the user made is in it.
    ${If} $LOCALAPPDATA != ""
        RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
    ${EndIf}
SectionEnd

Section /o "un.Remove my ${PRODUCT} settings" UninstallSettingsSection
    ${If} $APPDATA != ""
        RMDir /r "$APPDATA\${IDENTIFIER}"
    ${EndIf}
SectionEnd

; The Apps & features entry goes last: while anything is left, the user can uninstall again, and
; a caller that sees it gone knows the uninstaller is done.
Section "-un.Entry"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; "uninstall.exe /S /RemoveSettings" removes the settings too, without asking.
Function un.onInit
    ClearErrors
    ${GetOptions} $CMDLINE "/RemoveSettings" $0
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UninstallSettingsSection}
    ${EndIf}
FunctionEnd
