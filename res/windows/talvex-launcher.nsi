; The Windows installer: per user (no administrator rights), into
; %LOCALAPPDATA%\Programs\Talvex Launcher unless /D= names another folder, with a
; Start-menu shortcut, an uninstall entry and the talvex: link handler, all under HKCU.
; The player's settings and maps live in %APPDATA% and %LOCALAPPDATA%\Talvex Launcher,
; which neither installing over an older version nor uninstalling touches.
; makensis -DVERSION=x.y -DSTAGE=<folder with the program's files> -DICON=<.ico>
;          -DOUTFILE=<setup.exe>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "FileFunc.nsh"

!define PRODUCT "Talvex Launcher"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TalvexLauncher"
!define LINK_KEY "Software\Classes\talvex"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PRODUCT}"
VIAddVersionKey "LegalCopyright" "${PRODUCT} developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r /x portable.txt "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\talvex-launcher.exe"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PRODUCT} developers"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\talvex-launcher.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0

  ; A link arrives as one argument; the program refuses anything but an address and port.
  WriteRegStr HKCU "${LINK_KEY}" "" "URL:Talvex invite link"
  WriteRegStr HKCU "${LINK_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${LINK_KEY}\DefaultIcon" "" "$INSTDIR\talvex-launcher.exe,0"
  WriteRegStr HKCU "${LINK_KEY}\shell\open\command" "" '"$INSTDIR\talvex-launcher.exe" "%1"'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Only what the installer put there: a folder chosen with /D= may hold other files.
  Delete "$INSTDIR\talvex-launcher.exe"
  Delete "$INSTDIR\talvex-launcher.com"
  Delete "$INSTDIR\font.ttf"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\examples"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
  DeleteRegKey HKCU "${LINK_KEY}"
SectionEnd
