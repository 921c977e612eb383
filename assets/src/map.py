#!/usr/bin/env python3
"""Draws assets/map.png: a dotted world map as an alpha mask, which the home screen tints.

Coarse continent outlines (longitude, latitude) on an equirectangular grid; one dot per grid step that
falls on land. Run from the repository root: python3 assets/src/map.py
"""
import struct
import zlib

WIDTH, HEIGHT = 1200, 660
STEP = 12
RADIUS = 4.2
LON0, LON1, LAT0, LAT1 = -170.0, 180.0, 80.0, -56.0

LAND = [
    # North America
    [(-165, 65), (-158, 71), (-140, 70), (-120, 74), (-95, 73), (-80, 70), (-65, 62), (-60, 52), (-53, 47),
     (-66, 44), (-70, 41), (-76, 35), (-81, 31), (-80, 25), (-82, 27), (-84, 30), (-90, 29), (-97, 27),
     (-97, 22), (-95, 18), (-88, 16), (-83, 10), (-78, 8), (-80, 9), (-86, 13), (-92, 15), (-105, 20),
     (-110, 24), (-115, 30), (-118, 34), (-124, 40), (-124, 48), (-130, 55), (-140, 60), (-152, 58),
     (-160, 56), (-165, 60)],
    # Greenland
    [(-55, 60), (-45, 60), (-20, 70), (-18, 78), (-30, 83), (-60, 82), (-72, 78), (-58, 70)],
    # South America
    [(-80, 9), (-75, 11), (-62, 11), (-50, 0), (-35, -6), (-39, -14), (-48, -26), (-58, -35), (-65, -42),
     (-68, -55), (-75, -50), (-73, -38), (-71, -18), (-76, -14), (-81, -5), (-80, 0)],
    # Europe and Asia
    [(-10, 36), (-9, 43), (-2, 44), (-5, 48), (2, 51), (8, 54), (5, 58), (10, 63), (15, 69), (25, 71),
     (40, 67), (60, 69), (70, 73), (80, 73), (100, 78), (115, 73), (140, 72), (160, 70), (180, 68),
     (180, 64), (170, 60), (160, 58), (156, 51), (142, 46), (135, 43), (130, 42), (127, 38), (126, 35),
     (122, 40), (119, 39), (122, 31), (120, 24), (110, 20), (108, 11), (104, 9), (100, 13), (100, 6),
     (104, 1), (98, 8), (98, 16), (92, 22), (88, 21), (80, 15), (77, 8), (72, 20), (67, 25), (57, 25),
     (56, 27), (50, 30), (48, 29), (52, 24), (56, 26), (59, 22), (52, 16), (43, 13), (39, 21), (33, 28),
     (34, 31), (35, 36), (27, 37), (26, 40), (23, 36), (21, 40), (19, 42), (13, 45), (16, 41), (18, 40),
     (15, 38), (8, 44), (3, 43), (0, 39), (-6, 36)],
    # Africa
    [(-17, 21), (-17, 15), (-13, 8), (-8, 4), (5, 5), (9, 4), (10, -2), (13, -12), (12, -18), (18, -34),
     (26, -34), (33, -27), (35, -20), (40, -15), (40, -5), (51, 12), (43, 12), (38, 18), (33, 29),
     (30, 31), (20, 32), (10, 37), (-2, 35), (-6, 36), (-10, 30)],
    # Australia
    [(114, -22), (122, -18), (130, -12), (137, -12), (142, -11), (146, -19), (153, -26), (150, -37),
     (146, -39), (140, -38), (135, -35), (130, -32), (116, -35), (114, -26)],
    [(-5, 50), (1, 51), (0, 54), (-3, 58), (-6, 57)],  # Great Britain
    [(130, 31), (136, 34), (141, 38), (142, 45), (140, 41), (135, 36)],  # Japan
    [(44, -25), (47, -25), (50, -15), (49, -12), (44, -17)],  # Madagascar
    [(95, 5), (106, -6), (102, -4)],  # Sumatra
    [(109, 1), (117, 7), (119, 1), (116, -4), (110, -3)],  # Borneo
    [(131, -1), (141, -3), (150, -10), (141, -9)],  # New Guinea
    [(172, -34), (178, -38), (174, -41), (167, -46), (171, -44)],  # New Zealand
]


def inside(lon, lat, poly):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > lat) != (yj > lat) and lon < (xj - xi) * (lat - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def main():
    alpha = bytearray(WIDTH * HEIGHT)
    for cy in range(STEP // 2, HEIGHT, STEP):
        for cx in range(STEP // 2, WIDTH, STEP):
            lon = LON0 + (LON1 - LON0) * cx / WIDTH
            lat = LAT0 + (LAT1 - LAT0) * cy / HEIGHT
            if not any(inside(lon, lat, p) for p in LAND):
                continue
            r = int(RADIUS) + 2
            for y in range(cy - r, cy + r + 1):
                for x in range(cx - r, cx + r + 1):
                    if 0 <= x < WIDTH and 0 <= y < HEIGHT:
                        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                        a = max(0.0, min(1.0, RADIUS + 0.5 - d))
                        alpha[y * WIDTH + x] = max(alpha[y * WIDTH + x], int(a * 255))
    raw = bytearray()
    for y in range(HEIGHT):
        raw.append(0)
        for x in range(WIDTH):
            raw += bytes((255, 255, 255, alpha[y * WIDTH + x]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open("assets/map.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
