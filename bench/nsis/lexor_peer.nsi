; The speed peer of a quiet installation: an NSIS installer of the same
; payload tree, doing the same kinds of work as tvsetup.exe /q (every file
; stored uncompressed, an uninstaller, the uninstall entry and a desktop
; shortcut to the client). Built by bench/run_install_bench.sh:
;   makensis -DPAYLOAD=<tree> -DOUTFILE=<exe> [-DNO_CRC] lexor_peer.nsi
; and run as `wine <exe> /S /D=C:\target`. Without NO_CRC the installer
; checks its own data first (NSIS's default CRC check), as ours verifies its
; archive's sum; with NO_CRC it skips the check. With VISIBLE it is the peer
; of the wizard's run: run as `wine <exe> /D=C:\target` (not silent), it shows
; only its progress page (status line, progress bar), installs at once and
; closes itself when done. Like ours, it names each file on the status line
; only (SetDetailsPrint textonly), without NSIS's list of details.
Unicode true
SetCompress off
!ifdef NO_CRC
  CRCCheck off
!else
  CRCCheck on
!endif
Name "Lexor"
OutFile "${OUTFILE}"
InstallDir "C:\Program Files\Tavrine"
RequestExecutionLevel admin
SilentInstall normal
!ifdef VISIBLE
  Page instfiles
  AutoCloseWindow true
!endif

Section "Lexor"
!ifdef VISIBLE
  SetDetailsPrint textonly
!endif
  SetOutPath "$INSTDIR"
  File /r "${PAYLOAD}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor" "DisplayName" "Lexor"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor" "InstallLocation" "$INSTDIR"
  SetShellVarContext all
  CreateShortcut "$DESKTOP\Lexor Client.lnk" "$INSTDIR\TVMGR.exe"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$DESKTOP\Lexor Client.lnk"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor"
  RMDir /r "$INSTDIR"
SectionEnd
