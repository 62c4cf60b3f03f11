# Sourced by windows/build.sh and the zip's test: the DLLs that come with
# Windows, the only ones the programs may import (names in lower case).
system_dlls='^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|shell32|setupapi|version|advapi32|msvcrt|cfgmgr32|dinput8|dxguid|hid|ws2_32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
