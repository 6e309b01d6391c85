; Runs the installer's WebView2 look-up and writes what it found (the newest
; version registered, or nothing) to found.txt beside itself.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "${OUTFILE}"
!include webview2.nsh

Section
  Call FindWebView2
  FileOpen $1 "$EXEDIR\found.txt" w
  FileWrite $1 "$0"
  FileClose $1
SectionEnd
