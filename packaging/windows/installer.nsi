; The per-user installer of the Windows client and its uninstaller. No administrator rights: the client goes to
; %LOCALAPPDATA%\Programs\Norvel加速器 (the user may choose another folder), its uninstall entry, shortcuts
; and everything else under the current user.
;
; Built by cmake/WindowsPackage.cmake, which defines:
;   VERSION     the client's version (1.1.2), VERSION4 the same in four numbers
;   FILES       the generated File lines of the deploy folder
;   MANIFEST    the generated list of those files, installed beside them as ${MANIFEST_NAME}
;   ICON        the application icon
;   OUTFILE     where the installer goes
; and chooses the compressor (solid LZMA for the shipped installer) on makensis's command line.
;
; Silent use: /S installs or uninstalls without a window, /D=FOLDER (last, unquoted) names the folder, and
; the uninstaller's /DELETEUSERDATA removes the user's data as the box "删除用户数据" does.
; Exit codes besides NSIS's own (0 done, 1 cancelled, 2 aborted); the uninstaller's reach its caller only when
; it runs with _?=FOLDER (started in place, NSIS copies it to the temporary folder and returns 0 at once):
;   3  the client is running; nothing was changed
;   6  install: files could not be written to the folder; the install is not complete
;   4  uninstall: the user's proxy setting could not be given back; nothing was removed
;   5  uninstall: done, but something is left (a file in use, or user data that could not be removed)

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Norvel加速器"
!define PUBLISHER "Norvel"
!define EXE "norvel.exe"
!define UNINSTALLER "uninstall.exe"
; Named after the product: a list of another program's in a folder the user picks is never taken for ours.
!define MANIFEST_NAME "norvel-files.txt"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; Where the start-up list of the Task Manager keeps a start at logon the user switched off.
!define RUN_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
; The running client holds this mutex in its logon session (SetupMarker in the client).
!define CLIENT_MARKER "Local\${PRODUCT}"
; The client's logon repair script in the Startup folder.
!define REPAIR_SCRIPT "开机自动清除IE代理.bat"

!define EXIT_CLIENT_RUNNING 3
!define EXIT_PROXY_NOT_RESTORED 4
!define EXIT_LEFT_BEHIND 5
!define EXIT_NOT_WRITTEN 6
!define SYNCHRONIZE 0x00100000
!define ERROR_FILE_NOT_FOUND 2

!define TEXT_CLIENT_RUNNING "${PRODUCT}正在运行。请先退出它（托盘图标菜单中的“退出”），再点击“重试”。"
!define TEXT_PROXY_NOT_RESTORED "无法恢复系统代理设置。$\r$\n$\r$\n点击“重试”再试一次；点击“忽略”继续卸载，之后如果无法上网，请在“Internet 选项 → 连接 → 局域网设置”中关闭代理服务器；点击“中止”保留${PRODUCT}。"
!define TEXT_NOT_WRITTEN "无法写入安装文件夹 $INSTDIR，安装未完成。请选择另一个文件夹，或检查磁盘空间后重试。"
!define TEXT_LEFT_BEHIND "卸载已完成，但以下内容未能删除：$\r$\n"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 安装"
UninstallCaption "${PRODUCT} ${VERSION} 卸载"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the earlier version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© ${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include TextFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "运行${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION LaunchClient
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "勾选“删除用户数据”会同时删除本机保存的登录信息、所选线路和缓存。"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Var PreviousDir
Var LeftBehind

; Stops while the client runs: its files are in use, and an uninstall would pull the proxy from under it.
; A marker that exists but cannot be opened (a client started as administrator) counts as running too.
!macro DefineRefuseWhileClientRuns UN
Function ${UN}RefuseWhileClientRuns
    retry:
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${CLIENT_MARKER}") p.r0 ?e'
    Pop $1
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $1 = ${ERROR_FILE_NOT_FOUND}
        Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${TEXT_CLIENT_RUNNING}" /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_CLIENT_RUNNING}
    Quit
FunctionEnd
!macroend
!insertmacro DefineRefuseWhileClientRuns ""
!insertmacro DefineRefuseWhileClientRuns "un."

; Removes the files of the list in folder $R0 that an install put there, then their folders when nothing
; else is in them: never a file the list does not name, so that a folder the user chose keeps the user's
; own files. Lines are paths below the folder; a folder's line ends with "\" and comes after its files.
!macro DefineRemoveListedFiles UN
Function ${UN}RemoveListedFiles
    ClearErrors
    FileOpen $R1 "$R0\${MANIFEST_NAME}" r
    ${If} ${Errors}
        Return
    ${EndIf}
    ${Do}
        ClearErrors
        FileRead $R1 $R2
        ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
        ${TrimNewLines} $R2 $R2
        ${If} $R2 == ""
            ${Continue}
        ${EndIf}
        StrCpy $R3 $R2 "" -1
        ${If} $R3 == "\"
            RMDir "$R0\$R2"
        ${Else}
            Delete "$R0\$R2"
        ${EndIf}
    ${Loop}
    FileClose $R1
    Delete "$R0\${MANIFEST_NAME}"
FunctionEnd
!macroend
!insertmacro DefineRemoveListedFiles ""
!insertmacro DefineRemoveListedFiles "un."

Function .onInit
    Call RefuseWhileClientRuns
FunctionEnd

Section "!${PRODUCT}" SecProgram
    SectionIn RO
    ; The client may have been started while the pages were shown.
    Call RefuseWhileClientRuns

    ; Every file of an earlier version goes first, so that none outlives the upgrade.
    ReadRegStr $PreviousDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $R0 "$INSTDIR"
    Call RemoveListedFiles

    ; A file that cannot be written (a folder the user may not write to, a full disk) is a failed install,
    ; also in silent mode, where NSIS would otherwise go on without it.
    ClearErrors
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    File "/oname=${MANIFEST_NAME}" "${MANIFEST}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "${TEXT_NOT_WRITTEN}" /SD IDOK
        SetErrorLevel ${EXIT_NOT_WRITTEN}
        Abort
    ${EndIf}

    ; The client finds its core under its working folder: the shortcut starts it in its own.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${EXE}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; Installed into another folder than before: the earlier copy goes, leaving one install.
    ${If} $PreviousDir != ""
    ${AndIf} $PreviousDir != $INSTDIR
    ${AndIf} ${FileExists} "$PreviousDir\${MANIFEST_NAME}"
        StrCpy $R0 "$PreviousDir"
        Call RemoveListedFiles
        Delete "$PreviousDir\${UNINSTALLER}"
        RMDir "$PreviousDir"
        ; The user's start at logon follows the client, or the next logon would start a removed program.
        ClearErrors
        ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
        ${IfNot} ${Errors}
            WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\${EXE}" --autostart'
        ${EndIf}
    ${EndIf}
SectionEnd

Section "桌面快捷方式" SecDesktop
    SetOutPath "$INSTDIR"
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
SectionEnd

Function LaunchClient
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\${EXE}"'
FunctionEnd

; The uninstaller's work is in un.RemoveClient, after the sections, where it can ask for the data section.
Section "un.${PRODUCT}" UnSecProgram
    SectionIn RO
    Call un.RemoveClient
SectionEnd

; Chosen on the components page or by /DELETEUSERDATA; done by un.RemoveClient while the client that
; removes the data is still there.
Section /o "un.删除用户数据" UnSecUserData
SectionEnd

Function un.onInit
    Call un.RefuseWhileClientRuns
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DELETEUSERDATA" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecUserData}
    ${EndIf}
FunctionEnd

Function un.RemoveClient
    ; The client may have been started while the pages were shown.
    Call un.RefuseWhileClientRuns
    ; Nothing of the uninstall may hold the folder.
    SetOutPath "$TEMP"
    StrCpy $LeftBehind ""

    ; Only the client can remove the user's data; without it the data stays, and the user is told.
    ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    ${AndIf} ${SectionIsSelected} ${UnSecUserData}
        StrCpy $LeftBehind "$LeftBehind用户数据$\r$\n"
    ${EndIf}
    ; A proxy that a crash left pointing at the client goes back to the user's own setting, while the
    ; client that can do it is still here.
    ${If} ${FileExists} "$INSTDIR\${EXE}"
        restore:
        ClearErrors
        ExecWait '"$INSTDIR\${EXE}" --restore-proxy' $0
        ${If} ${Errors}
        ${OrIf} $0 <> 0
            MessageBox MB_ABORTRETRYIGNORE|MB_ICONEXCLAMATION "${TEXT_PROXY_NOT_RESTORED}" /SD IDABORT \
                IDRETRY restore IDIGNORE restored
            SetErrorLevel ${EXIT_PROXY_NOT_RESTORED}
            Quit
        ${EndIf}
        restored:
        ${If} ${SectionIsSelected} ${UnSecUserData}
            ClearErrors
            ExecWait '"$INSTDIR\${EXE}" --remove-user-data' $0
            ${If} ${Errors}
            ${OrIf} $0 <> 0
                StrCpy $LeftBehind "$LeftBehind用户数据$\r$\n"
            ${EndIf}
        ${EndIf}
    ${EndIf}

    Delete "$SMSTARTUP\${REPAIR_SCRIPT}"
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
    DeleteRegValue HKCU "${RUN_APPROVED_KEY}" "${PRODUCT}"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"

    StrCpy $R0 "$INSTDIR"
    Call un.RemoveListedFiles
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; A folder the user chose may hold files of their own, which stay; a file of ours still there was in use.
    ${If} ${FileExists} "$INSTDIR\${EXE}"
        StrCpy $LeftBehind "$LeftBehind$INSTDIR$\r$\n"
    ${EndIf}
    ${If} $LeftBehind != ""
        DetailPrint "${TEXT_LEFT_BEHIND}$LeftBehind"
        MessageBox MB_OK|MB_ICONEXCLAMATION "${TEXT_LEFT_BEHIND}$LeftBehind" /SD IDOK
        SetErrorLevel ${EXIT_LEFT_BEHIND}
    ${EndIf}
FunctionEnd
