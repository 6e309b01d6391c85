; Finding the Evergreen WebView2 runtime in the same registry places agrolik.exe
; looks in at start (HKLM in its 32- and 64-bit views, then HKCU), so the
; installer's warning and the program's start failure agree.
;
;   Call FindWebView2     ; $0 = the newest version registered, "" when none
!include LogicLib.nsh
!include WordFunc.nsh

!define WEBVIEW2_CLIENT "SOFTWARE\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
; The oldest runtime that has everything the program calls.
!define WEBVIEW2_MINIMUM "101.0.1210.39"

!macro _WEBVIEW2_LOOK ROOT VIEW
  SetRegView ${VIEW}
  ReadRegStr $1 ${ROOT} "${WEBVIEW2_CLIENT}" "pv"
  ; "0.0.0.0" is what an uninstalled runtime leaves behind.
  ${If} $1 != ""
    ${VersionCompare} $1 "0.0.0.0" $2
    ${If} $2 != 0
      ${If} $0 == ""
        StrCpy $0 $1
      ${Else}
        ${VersionCompare} $1 $0 $2
        ${If} $2 == 1
          StrCpy $0 $1
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

Function FindWebView2
  Push $1
  Push $2
  StrCpy $0 ""
  !insertmacro _WEBVIEW2_LOOK HKLM 32
  !insertmacro _WEBVIEW2_LOOK HKLM 64
  !insertmacro _WEBVIEW2_LOOK HKCU 64
  SetRegView default
  Pop $2
  Pop $1
FunctionEnd
