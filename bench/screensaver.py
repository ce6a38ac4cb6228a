#!/usr/bin/env python3
"""The screensaver as a person pays for it: runs wystane full screen under
Xvfb for a fixed time, with sound through SDL's disk audio driver, and
prints the time from the start to the first full frame on the X screen and
the program's CPU share (and the X server's) over the run after that frame.
On a busy machine the time to the first frame grows with the load; the CPU
time the program spent until then is printed beside it.

  bench/screensaver.py [--program PATH] [--seconds N] [--size WxH]
                       [--display :N] [--nosound]

--program  the wystane to run (default build/wystane); the sounds and the
           plug-in are taken from its folder
--seconds  how long the run is measured after the first frame (default 25)
--size     the screen (default 1920x1080)
--display  the X display to start Xvfb on (default :71)
--nosound  no audio device at all (SDL's dummy driver is not used either)

The first full frame is the first picture of the screen (read back one
after the other) that holds the diagram's background and the lever frame
below it.
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

DIAGRAM_BACK = 0xE8E5C4
LEVER_RED = 0xDE0E0E
LEVER_WHITE = 0xDEDCDC


def cpu_seconds(pid):
    """User and system CPU time of a process, in seconds."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The X screen read back through Xlib (a dump by xwd takes half a
    second at 1920 x 1080, too coarse for the time to the first frame)."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise OSError("no display " + display)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.x.XDisplayWidth.argtypes = self.x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.width = self.x.XDisplayWidth(self.dpy, 0)
        self.height = self.x.XDisplayHeight(self.dpy, 0)

    def colours(self):
        """Each marking colour's count of pixels in bands of 16 rows every 64
        rows of the screen (reading the whole screen back takes Xvfb more
        than half a second)."""
        counts = {c: 0 for c in (DIAGRAM_BACK, LEVER_RED, LEVER_WHITE)}
        for y in range(0, self.height - 16, 64):
            img = self.x.XGetImage(self.dpy, self.root, 0, y, self.width, 16, 0xFFFFFFFF, 2)
            if not img:
                return None
            im = img.contents
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height) if im.bits_per_pixel == 32 else b""
            # What XDestroyImage (a macro) does for an image of XGetImage.
            self.x.XFree(ctypes.cast(im.data, ctypes.c_void_p))
            self.x.XFree(ctypes.cast(img, ctypes.c_void_p))
            if not data:
                return None
            # Blue, green, red in memory order.
            for c in counts:
                counts[c] += data.count(bytes([c & 0xFF, c >> 8 & 0xFF, c >> 16]))
        return counts

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def full_frame(counts):
    return counts is not None and counts[DIAGRAM_BACK] > 20000 and counts[LEVER_RED] > 100 and counts[LEVER_WHITE] > 100


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(here, "..", "build", "wystane"))
    ap.add_argument("--seconds", type=float, default=25.0)
    ap.add_argument("--size", default="1920x1080")
    ap.add_argument("--display", default=":71")
    ap.add_argument("--nosound", action="store_true")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    if not shutil.which("Xvfb") or not ctypes.util.find_library("X11"):
        print("screensaver: Xvfb or Xlib is not installed, skipped")
        return 0
    if not os.access(program, os.X_OK):
        print(f"screensaver: {program} is not built, skipped")
        return 0

    work = tempfile.mkdtemp(prefix="wystane-bench-")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", args.size + "x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    saver = None
    screen = None
    try:
        for _ in range(100):
            try:
                screen = Screen(args.display)
                break
            except OSError:
                time.sleep(0.05)
        else:
            print("screensaver: Xvfb did not start")
            return 1
        folder = os.path.dirname(program)
        for name in os.listdir(folder):
            if name.endswith(".wav"):
                shutil.copy(os.path.join(folder, name), work)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("YAREL_", "SDL_", "WAYLAND"))}
        env.update({"DISPLAY": args.display, "HOME": work, "XDG_CONFIG_HOME": os.path.join(work, "config")})
        if args.nosound:
            env["SDL_AUDIODRIVER"] = "none"
        else:
            env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(work, "audio.raw")})
        started = time.monotonic()
        saver = subprocess.Popen([program], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = None
        while time.monotonic() - started < 30:
            if saver.poll() is not None:
                break
            if full_frame(screen.colours()):
                first = time.monotonic() - started
                first_cpu = cpu_seconds(saver.pid)
                break
        if os.environ.get("BENCH_VERBOSE"):
            print("colours of the first frame:", screen.colours())
        if first is None:
            print("screensaver: no full frame within 30 s")
            return 1
        cpu0, x0, t0 = cpu_seconds(saver.pid), cpu_seconds(xvfb.pid), time.monotonic()
        time.sleep(args.seconds)
        cpu1, x1, t1 = cpu_seconds(saver.pid), cpu_seconds(xvfb.pid), time.monotonic()
        if cpu1 is None or saver.poll() is not None:
            print("screensaver: the program ended during the run")
            return 1
        wall = t1 - t0
        sound = "no sound device" if args.nosound else "sound on the disk driver"
        print(f"screensaver {args.size}, {sound}:")
        print(f"  time to first frame  {first:6.2f} s ({first_cpu:.2f} s of CPU)")
        print(f"  CPU share            {100 * (cpu1 - cpu0) / wall:6.2f} % of one core over {wall:.0f} s")
        print(f"  X server CPU share   {100 * (x1 - x0) / wall:6.2f} %")
        return 0
    finally:
        if saver and saver.poll() is None:
            saver.terminate()
            try:
                saver.wait(5)
            except subprocess.TimeoutExpired:
                saver.kill()
        if screen:
            screen.close()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
