"""scripts/install-deps.sh against stand-ins for apt-get, dpkg-query, sudo
and sleep: it waits for another apt's locks instead of failing at once, and
still fails at once on any other error."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]

# apt-get: records its arguments; "update" fails with the message of a held
# lock as often as LOCKED_UPDATES says, or with another error when BROKEN.
APT_GET = r"""#!/bin/sh
printf '%s\n' "$*" >>"$STUBS/apt-get.log"
case " $* " in
  *" update "*)
    n=$(cat "$STUBS/updates" 2>/dev/null || echo 0)
    echo $((n + 1)) >"$STUBS/updates"
    if [ -n "${BROKEN:-}" ]; then echo "E: The repository is not signed." >&2; exit 100; fi
    if [ "$n" -lt "${LOCKED_UPDATES:-0}" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (apt-get)" >&2
      exit 100
    fi ;;
esac
exit 0
"""


class InstallDeps(unittest.TestCase):
    def run_script(self, **env):
        with tempfile.TemporaryDirectory() as stubs:
            stub = pathlib.Path(stubs)
            for name, text in {
                "apt-get": APT_GET,
                "dpkg-query": "#!/bin/sh\nexit 1\n",  # nothing installed
                "sudo": '#!/bin/sh\nexec "$@"\n',
                "sleep": '#!/bin/sh\necho "$1" >>"$STUBS/slept"\n',
            }.items():
                (stub / name).write_text(text)
                (stub / name).chmod(0o755)
            environment = dict(os.environ, PATH=f"{stubs}:/usr/bin:/bin", STUBS=stubs, TMPDIR=stubs, **env)
            result = subprocess.run(["sh", str(ROOT / "scripts" / "install-deps.sh"), "run"],
                                    env=environment, capture_output=True, text=True)
            log = (stub / "apt-get.log").read_text().splitlines() if (stub / "apt-get.log").exists() else []
            slept = (stub / "slept").read_text().split() if (stub / "slept").exists() else []
            left = sorted(p.name for p in stub.iterdir() if p.name.startswith("install-deps."))
            return result, log, slept, left

    def test_every_call_waits_for_the_dpkg_lock(self):
        result, log, slept, left = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([line.split()[2] for line in log], ["update", "install"])
        for line in log:
            self.assertTrue(line.startswith("-o DPkg::Lock::Timeout=600 "), line)
        self.assertEqual(slept, [])
        self.assertEqual(left, [])

    def test_a_held_package_list_lock_is_waited_for(self):
        result, log, slept, left = self.run_script(LOCKED_UPDATES="3")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([line.split()[2] for line in log], ["update"] * 4 + ["install"])
        self.assertEqual(slept, ["5", "5", "5"])
        self.assertEqual(result.stderr.count("waiting"), 1, result.stderr)
        self.assertEqual(left, [])

    def test_a_lock_held_for_over_ten_minutes_fails(self):
        result, log, slept, _ = self.run_script(LOCKED_UPDATES="1000")
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(len(slept), 120)
        self.assertIn("Could not get lock", result.stderr)
        self.assertNotIn("install", " ".join(log))

    def test_another_error_fails_at_once(self):
        result, log, slept, left = self.run_script(BROKEN="1")
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(slept, [])
        self.assertIn("not signed", result.stderr)
        self.assertEqual(len(log), 1)
        self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
