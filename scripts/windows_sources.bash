# Sourced by check_windows_sources and check_async_owners: the sources that Windows builds differently, and
# the flags that read them against this machine's Qt, QCoro and JSON headers.

# The MinGW-w64 cross compiler, or nothing (scripts/bootstrap installs it).
windows_compiler() {
  command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true
}

# windows_sources: the files named windows_*.cpp and every source with a Windows branch (_WIN32, Q_OS_WIN,
# <windows.h>), one a line, relative to the checkout (the current folder).
windows_sources() {
  {
    find src -name 'windows_*.cpp'
    grep -rlE '<windows\.h>|_WIN32|Q_OS_WIN' src --include='*.cpp'
  } | sort -u
}

# windows_includes <checkout> <scratch folder>: sets the array windows_include_flags. The host's Qt, QCoro
# and JSON headers, reachable without the rest of the host's include folder, and a stand-in for the export
# header CMake generates for the application library.
windows_includes() {
  local root=$1 scratch=$2 qt module
  qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
  mkdir -p "$scratch/include/app"
  ln -sfn /usr/include/nlohmann "$scratch/include/nlohmann"
  printf '#pragma once\n#define ORVO_APP_EXPORT\n' >"$scratch/include/app/orvo_app_export.h"
  windows_include_flags=(-I"$root/src" -isystem "$qt" -isystem /usr/include/qcoro6 -isystem "$scratch/include")
  for module in QtCore QtGui QtWidgets QtNetwork QtPrintSupport QtConcurrent; do
    windows_include_flags+=(-isystem "$qt/$module")
  done
}
