"""A recording default handler for http, https, mailto and tel.

The test's XDG_DATA_HOME gets a .desktop file for a small script that appends each address it
is given to a log, and the test's XDG_CONFIG_HOME a mimeapps.list that makes it the default for
those schemes; that file wins over every system .desktop file, so no real browser starts."""

import shlex
import time
from pathlib import Path

SCHEMES = ("http", "https", "mailto", "tel")
DESKTOP_ID = "veltrane-test-handler.desktop"


class RecordingHandler:
    def __init__(self, folder, data_home, config_home):
        folder = Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        self.log = folder / "addresses.log"
        self.log.touch()
        script = folder / "record-address"
        script.write_text(
            "#!/bin/sh\n"
            'for address in "$@"; do\n'
            f"    printf '%s\\n' \"$address\" >> {shlex.quote(str(self.log))}\n"
            "done\n")
        script.chmod(0o755)

        applications = Path(data_home) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        mime_types = "".join(f"x-scheme-handler/{scheme};" for scheme in SCHEMES)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Recording handler\n"
            f"Exec={script} %u\n"
            "NoDisplay=true\n"
            f"MimeType={mime_types}\n")
        defaults = "".join(f"x-scheme-handler/{scheme}={DESKTOP_ID}\n" for scheme in SCHEMES)
        Path(config_home, "mimeapps.list").write_text("[Default Applications]\n" + defaults)

    def addresses(self):
        return self.log.read_text().splitlines()

    def wait_for(self, count, timeout=10.0):
        """The addresses once at least count have arrived; whatever is there after timeout."""
        deadline = time.monotonic() + timeout
        while len(self.addresses()) < count and time.monotonic() < deadline:
            time.sleep(0.02)
        return self.addresses()
