# Sourced by the run, test and window-bench scripts: settings that only apply when running as root.
if [[ $(id -u) -eq 0 ]]; then
  # Chromium refuses to start as root with its sandbox on.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
