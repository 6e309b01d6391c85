; The Windows installer of Agrolik: a per-user install with no administrator
; prompt, into %LOCALAPPDATA%\Programs\Agrolik, with a Start-menu shortcut, an
; optional desktop shortcut and an entry in "Apps & features". The player's data
; (%LOCALAPPDATA%\<identifier>) is kept on uninstall unless they ask otherwise.
;
; tools/make-dist builds it (makensis -INPUTCHARSET UTF8) and passes with /D:
;   VERSION (2.0.0), VERSION4 (2.0.0.0), IDENTIFIER, DESCRIPTION, PUBLISHER,
;   URL, COPYRIGHT, EXE (agrolik.exe), ICON (agrolik.ico), WELCOME (the
;   164 x 314 picture of the first and last page), LICENCES (the copyright
;   and licence notices of everything agrolik.exe carries), OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all
; Sharp pages at 150 % and more, not a stretched bitmap.
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include webview2.nsh

!define PRODUCT "Agrolik 2.0"
!define SHORTCUT "${PRODUCT}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; Where the program's setting "Czuwaj nad alarmami od zalogowania" puts its value "Agrolik".
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALLER "uninstall.exe"
!define DATA_FOLDER "$LOCALAPPDATA\${IDENTIFIER}"
!define RUNTIME_PAGE "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "Agrolik ${VERSION}"
InstallDir "$LOCALAPPDATA\Programs\Agrolik"
; An earlier install is upgraded where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion ${VERSION4}
VIFileVersion ${VERSION4}
VIAddVersionKey /LANG=0 "ProductName" "Agrolik"
VIAddVersionKey /LANG=0 "FileDescription" "${DESCRIPTION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=0 "OriginalFilename" "Agrolik-${VERSION}-setup.exe"

Var RuntimeMissing
Var FinishText

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME}"
!define MUI_WELCOMEPAGE_TEXT "Ten kreator zainstaluje Agrolika ${VERSION} — kalkulator i minutnik zbiorów do gry Farmerama — dla bieżącego użytkownika Windows. Uprawnienia administratora nie są potrzebne.$\r$\n$\r$\nJeśli Agrolik jest już zainstalowany, zostanie zaktualizowany; profile i alarmy zostaną zachowane.$\r$\n$\r$\nKliknij Dalej, aby kontynuować."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN "$INSTDIR\agrolik.exe"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Polish"

; A running agrolik.exe cannot be replaced or removed; Windows refuses to open
; the file of a running program for writing, which is how it is noticed. Retry
; waits for the player to close the window; in silent mode the run fails.
!macro CHECK_NOT_RUNNING UN
Function ${UN}CheckNotRunning
  Push $0
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\agrolik.exe"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\agrolik.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Agrolik jest teraz uruchomiony, więc nie można go zmienić.$\r$\n$\r$\nZamknij okno Agrolika i kliknij „Ponów”." \
      /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
    retry:
  ${Loop}
  Pop $0
FunctionEnd
!macroend
!insertmacro CHECK_NOT_RUNNING ""
!insertmacro CHECK_NOT_RUNNING "un."

Function .onInit
  SetShellVarContext current
  Call FindWebView2
  StrCpy $RuntimeMissing 0
  StrCpy $FinishText "$(MUI_TEXT_FINISH_INFO_TEXT)"
  ${If} $0 == ""
    StrCpy $RuntimeMissing 1
    StrCpy $FinishText "Agrolik 2.0 został zainstalowany. Uruchomi się, gdy na komputerze będzie Microsoft Edge WebView2 Runtime, dostępny na stronie:$\r$\n$\r$\n${RUNTIME_PAGE}"
    MessageBox MB_OK|MB_ICONINFORMATION \
      "Na tym komputerze nie ma środowiska Microsoft Edge WebView2 Runtime, w którym Agrolik wyświetla swoje okno.$\r$\n$\r$\nMicrosoft udostępnia je bezpłatnie na stronie:$\r$\n${RUNTIME_PAGE}$\r$\n(„Evergreen Bootstrapper” lub „Evergreen Standalone Installer”, wersja x64).$\r$\n$\r$\nAgrolik zostanie zainstalowany teraz, a uruchomi się po zainstalowaniu WebView2 Runtime." \
      /SD IDOK
  ${Else}
    ${VersionCompare} $0 "${WEBVIEW2_MINIMUM}" $1
    ${If} $1 == 2
      StrCpy $RuntimeMissing 1
      StrCpy $FinishText "Agrolik 2.0 został zainstalowany. Uruchomi się po aktualizacji Microsoft Edge WebView2 Runtime, dostępnej na stronie:$\r$\n$\r$\n${RUNTIME_PAGE}"
      MessageBox MB_OK|MB_ICONINFORMATION \
        "Microsoft Edge WebView2 Runtime na tym komputerze ma wersję $0, a Agrolik potrzebuje co najmniej ${WEBVIEW2_MINIMUM}.$\r$\n$\r$\nAktualną wersję Microsoft udostępnia bezpłatnie na stronie:$\r$\n${RUNTIME_PAGE}$\r$\n$\r$\nAgrolik zostanie zainstalowany teraz, a uruchomi się po aktualizacji WebView2 Runtime." \
        /SD IDOK
    ${EndIf}
  ${EndIf}
FunctionEnd

; Without the runtime the program would only fail to start: say so instead of
; offering to start it.
Function FinishPageShow
  ${If} $RuntimeMissing == 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Section "Agrolik" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  Call CheckNotRunning
  File "/oname=agrolik.exe" "${EXE}"
  File "/oname=licencje.txt" "${LICENCES}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\agrolik.exe" "" "$INSTDIR\agrolik.exe" 0 \
    SW_SHOWNORMAL "" "${DESCRIPTION}"
  ; The desktop shortcut section puts it back when it is still wanted.
  Delete "$DESKTOP\${SHORTCUT}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\agrolik.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} $RuntimeMissing == 1
    DetailPrint "Brak Microsoft Edge WebView2 Runtime: ${RUNTIME_PAGE}"
  ${EndIf}
SectionEnd

Section "Skrót na pulpicie" SecDesktop
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\agrolik.exe" "" "$INSTDIR\agrolik.exe" 0 \
    SW_SHOWNORMAL "" "${DESCRIPTION}"
SectionEnd

Section "un.Agrolik" UnSecProgram
  SectionIn RO
  Call un.CheckNotRunning
  ; The working folder cannot be removed.
  SetOutPath "$TEMP"
  Delete "$INSTDIR\agrolik.exe"
  Delete "$INSTDIR\licencje.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: the player may have put files of their own there.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The watch from the login: it would start a program that is no longer there.
  DeleteRegValue HKCU "${RUN_KEY}" "Agrolik"
SectionEnd

Section /o "un.Usuń też moje dane" UnSecData
  RMDir /r "${DATA_FOLDER}"
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Agrolik: kalkulator i minutnik zbiorów oraz skrót w menu Start."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Skrót „${PRODUCT}” na pulpicie."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecProgram} "Program, jego skróty i wpis na liście zainstalowanych aplikacji."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecData} "Profile farm, rośliny eventowe, alarmy i ustawienia dźwięku z folderu ${DATA_FOLDER}. Bez zaznaczenia zostają na komputerze dla następnej instalacji."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
