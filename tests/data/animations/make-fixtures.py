#!/usr/bin/python3
# Writes the animation fixtures of this folder with other programs' encoders:
# Pillow's APNG and WebP writers and FFmpeg's APNG and libwebp encoders.
# Run it with the system Python (python3-pil) and ffmpeg on the PATH; the
# files are committed, so the tests need neither.
import os
import subprocess
import tempfile

from PIL import Image

W, H = 24, 20
DURATIONS = [80, 160, 240, 40]


def frame(k):
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    px = image.load()
    # A still blue box, a red square that moves right and is gone in the last
    # frame, and a translucent green patch in the first two frames only.
    for y in range(2, 8):
        for x in range(2, 8):
            px[x, y] = (20, 40, 220, 255)
    if k < 3:
        for y in range(10, 15):
            for x in range(4 + 5 * k, 9 + 5 * k):
                px[x, y] = (230, 20, 30, 255)
    if k < 2:
        for y in range(2, 5):
            for x in range(18, 21):
                px[x, y] = (30, 200, 60, 128)
    return image


frames = [frame(k) for k in range(4)]

# The frames side by side: what every file must decode to.
strip = Image.new("RGBA", (W * 4, H), (0, 0, 0, 0))
for k, f in enumerate(frames):
    strip.paste(f, (k * W, 0))
strip.save("expected-frames.png")


def apng(name, **options):
    frames[0].save(name, save_all=True, append_images=frames[1:], duration=DURATIONS, loop=0, **options)


apng("pillow-none-source.png", disposal=0, blend=0)
apng("pillow-background-over.png", disposal=1, blend=1)
apng("pillow-mixed-ops.png", disposal=[2, 1, 0, 1], blend=[1, 0, 1, 0])
# A default image that is not part of the animation (no fcTL before IDAT).
cover = Image.new("RGBA", (W, H), (250, 250, 0, 255))
cover.save("pillow-hidden-default.png", save_all=True, append_images=frames, duration=DURATIONS, loop=0,
           default_image=True)

frames[0].save("pillow.webp", save_all=True, append_images=frames[1:], duration=DURATIONS, loop=0, lossless=True)

with tempfile.TemporaryDirectory() as work:
    lines = []
    for k, f in enumerate(frames):
        path = os.path.join(work, "f%d.png" % k)
        f.save(path)
        lines += ["file '%s'" % path, "duration %f" % (DURATIONS[k] / 1000)]
    lines.append("file '%s'" % os.path.join(work, "f3.png"))
    listing = os.path.join(work, "list.txt")
    with open(listing, "w") as out:
        out.write("\n".join(lines) + "\n")
    common = ["ffmpeg", "-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", listing, "-fps_mode", "vfr"]
    subprocess.run(common + ["-c:v", "apng", "-pix_fmt", "rgba", "-plays", "0", "-frames:v", "4", "-f", "apng", "ffmpeg.png"],
                   check=True)
    subprocess.run(common + ["-c:v", "libwebp_anim", "-lossless", "1", "-pix_fmt", "bgra", "-loop", "0",
                             "-frames:v", "4", "-f", "webp", "ffmpeg.webp"], check=True)
