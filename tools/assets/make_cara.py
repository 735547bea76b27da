#!/usr/bin/env python3
"""Generates the default viewer asset's sources: dat/cara.obj, dat/cara.mtl and
its two textures dat/cara.tga (skin, painted from the 3D shape) and
dat/brillo.tga (a sphere-map highlight for the environment layer).

The head is a latitude-longitude grid (seam at the back, poles at the crown
and under the chin) displaced into a head shape: jaw, nose, brow, eye sockets,
lips, chin and ears. Face is +z, up is +y. Then:
    fxmesh from-obj dat/cara.obj dat/cara.imh
"""
import math
import os
import struct

COLUMNS = 48  # around the vertical axis
ROWS = 32     # crown to chin
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "dat")


def bump(a, b, ca, cb, sa, sb):
    return math.exp(-(((a - ca) / sa) ** 2 + ((b - cb) / sb) ** 2))


def head_point(theta, phi):
    """Point of the head in the direction (theta from the crown, phi from the front)."""
    dx, dy, dz = math.sin(theta) * math.sin(phi), math.cos(theta), math.sin(theta) * math.cos(phi)
    x, y, z = 0.78 * dx, 1.0 * dy, 0.9 * dz
    if y < 0:  # narrower jaw
        k = 1.0 - 0.28 * (-y) ** 1.5
        x *= k
        z *= 1.0 - 0.12 * (-y) ** 2
    front = max(dz, 0.0)
    r = 1.0
    r += 0.30 * bump(x, y, 0.0, -0.08, 0.07, 0.17) * front ** 4          # nose
    r += 0.05 * bump(x, y, 0.0, 0.26, 0.40, 0.05) * front ** 2          # brow
    for side in (-0.27, 0.27):
        r -= 0.07 * bump(x, y, side, 0.10, 0.10, 0.07) * front ** 2     # eye sockets
        r += 0.05 * bump(x, y, side * 0.8, 0.10, 0.04, 0.04) * front ** 2  # eyes
    r += 0.04 * bump(x, y, 0.0, -0.42, 0.16, 0.05) * front ** 2         # lips
    r += 0.06 * bump(x, y, 0.0, -0.78, 0.16, 0.10) * front              # chin
    side = abs(dx)
    r += 0.16 * bump(dz, dy, -0.05, 0.02, 0.14, 0.20) * side ** 6        # ears
    return x * r, y * r, z * r


def skin_colour(x, y, z):
    """Colour of the surface point (x, y, z)."""
    front = z > 0.55
    if y > 0.42 - 0.55 * max(-z, 0.0) or (y > -0.1 and z < -0.35):
        return (60, 38, 24)                      # hair
    for side in (-0.21, 0.21):
        if front and (x - side) ** 2 / 0.006 + (y - 0.10) ** 2 / 0.002 < 1:
            return (30, 60, 90) if (x - side) ** 2 + (y - 0.10) ** 2 < 0.0009 else (240, 240, 235)
        if front and abs(y - 0.25) < 0.018 and abs(x - side * 1.05) < 0.1:
            return (70, 45, 30)                  # eyebrows
    if front and abs(y + 0.42) < 0.03 and abs(x) < 0.13:
        return (170, 60, 60)                     # lips
    return (225, 180, 150)


def write_tga(path, width, height, pixel):
    """Uncompressed 24-bit TGA, rows from the bottom; pixel(i, j) -> (r, g, b)."""
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0))
        for j in range(height):
            for i in range(width):
                r, g, b = pixel(i, j)
                f.write(bytes((b, g, r)))


def main():
    positions, texcoords, index = [], [], {}
    # Positions: one crown, rows 1..ROWS-1 of COLUMNS points, one chin.
    positions.append(head_point(0.0, 0.0))
    for row in range(1, ROWS):
        for col in range(COLUMNS):
            positions.append(head_point(math.pi * row / ROWS, 2 * math.pi * col / COLUMNS - math.pi))
    positions.append(head_point(math.pi, 0.0))

    def position_of(row, col):
        if row == 0:
            return 0
        if row == ROWS:
            return len(positions) - 1
        return 1 + (row - 1) * COLUMNS + col % COLUMNS

    # Texture coordinates: COLUMNS + 1 per row, so the back seam splits vertices.
    for row in range(ROWS + 1):
        for col in range(COLUMNS + 1):
            index[(row, col)] = len(texcoords)
            texcoords.append((col / COLUMNS, 1.0 - row / ROWS))

    faces = []  # ((position, texcoord) x 3, material)
    for row in range(ROWS):
        for col in range(COLUMNS):
            a, b = (row, col), (row + 1, col)
            c, d = (row + 1, col + 1), (row, col + 1)
            corners = [(position_of(*k), index[k]) for k in (a, b, c, d)]
            if row != ROWS - 1:
                faces.append((corners[0], corners[1], corners[2]))
            if row != 0:
                faces.append((corners[0], corners[2], corners[3]))

    # Smooth normals per position: sum of the face normals around it.
    normals = [[0.0, 0.0, 0.0] for _ in positions]
    for face in faces:
        p = [positions[k[0]] for k in face]
        u = [p[1][i] - p[0][i] for i in range(3)]
        v = [p[2][i] - p[0][i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        for k in face:
            for i in range(3):
                normals[k[0]][i] += n[i]
    for n in normals:
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        for i in range(3):
            n[i] /= length

    def eye_region(face):
        x = sum(positions[k[0]][0] for k in face) / 3
        y = sum(positions[k[0]][1] for k in face) / 3
        z = sum(positions[k[0]][2] for k in face) / 3
        return z > 0.5 and abs(abs(x) - 0.21) < 0.09 and abs(y - 0.10) < 0.06

    with open(os.path.join(OUT, "cara.obj"), "w") as f:
        f.write("# Generated by tools/assets/make_cara.py\nmtllib cara.mtl\no cara\n")
        for p in positions:
            f.write("v %.6f %.6f %.6f\n" % p)
        for t in texcoords:
            f.write("vt %.6f %.6f\n" % t)
        for n in normals:
            f.write("vn %.6f %.6f %.6f\n" % tuple(n))
        current = None
        for face in faces:
            material = "ojos" if eye_region(face) else "piel"
            if material != current:
                f.write("usemtl %s\n" % material)
                current = material
            f.write("f " + " ".join("%d/%d/%d" % (k[0] + 1, k[1] + 1, k[0] + 1) for k in face) + "\n")

    with open(os.path.join(OUT, "cara.mtl"), "w") as f:
        f.write("# Generated by tools/assets/make_cara.py\n"
                "newmtl piel\nKa 1 1 1\nKd 1 1 1\nKs 0.2 0.2 0.2\nNs 10\n"
                "map_Kd cara.tga\nblend Normal\nsource Diffuse\n\n"
                "newmtl ojos\nKa 0 0 0\nKd 1 1 1\nKs 1 1 1\nNs 80\n"
                "refl -type sphere brillo.tga\nblend Add\nsource Unit\n")

    # Skin: each texel painted from the head point it maps to.
    def skin(i, j):
        u, v = (i + 0.5) / 128, (j + 0.5) / 64
        theta, phi = math.pi * (1.0 - v), 2 * math.pi * u - math.pi
        return skin_colour(*head_point(theta, phi))

    def shine(i, j):
        x, y = (i + 0.5) / 32 - 1, (j + 0.5) / 32 - 1
        h = max(0.0, 1.0 - ((x + 0.35) ** 2 + (y - 0.35) ** 2) * 3)
        base = max(0.0, 1.0 - (x * x + y * y))
        return tuple(min(255, int(255 * (0.15 * base + h ** 3))) for _ in range(3))

    write_tga(os.path.join(OUT, "cara.tga"), 128, 64, skin)
    write_tga(os.path.join(OUT, "brillo.tga"), 64, 64, shine)


if __name__ == "__main__":
    main()
