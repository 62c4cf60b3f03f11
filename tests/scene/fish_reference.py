# Independent double-precision model of the fish, camera and wave tables,
# used to produce the golden values in trajectory_test.cpp.
import math

PI = 3.141592653589793

def i32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v

def tdiv(a, b):  # C division
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q

def from_angles(pitch, heading, roll, pos):
    a = pitch * PI / 2147483648.0
    b = heading * PI / 2147483648.0
    c = roll * PI / 2147483648.0
    sa, ca, sb, cb, sc, cc = math.sin(a), math.cos(a), math.sin(b), math.cos(b), math.sin(c), math.cos(c)
    return [[sb * sa * sc + cb * cc, sb * sa * cc - cb * sc, sb * ca, float(pos[0])],
            [sc * ca, cc * ca, -sa, float(pos[1])],
            [cb * sa * sc - sb * cc, cb * sa * cc + sb * sc, cb * ca, float(pos[2])],
            [0.0, 0.0, 0.0, 1.0]]

def invert(m):
    w = [row[:] for row in m]
    o = [[1.0 if r == c else 0.0 for c in range(4)] for r in range(4)]
    for k in range(4):
        if w[k][k] == 0.0:
            r = next(r for r in range(k + 1, 4) if w[r][k] != 0.0)
            w[k], w[r] = w[r], w[k]
            o[k], o[r] = o[r], o[k]
        p = w[k][k]
        w[k] = [x / p for x in w[k]]
        o[k] = [x / p for x in o[k]]
        for i in range(k + 1, 4):
            f = w[i][k]
            w[i] = [w[i][c] - f * w[k][c] for c in range(4)]
            o[i] = [o[i][c] - f * o[k][c] for c in range(4)]
    for k in (2, 1, 0):
        for i in range(k + 1, 4):
            f = w[k][i]
            w[k] = [w[k][c] - f * w[i][c] for c in range(4)]
            o[k] = [o[k][c] - f * o[i][c] for c in range(4)]
    return o

def mul(a, b):
    out = [[0.0] * 4 for _ in range(4)]
    for i in range(4):
        for j in range(4):
            s = 0.0
            for k in range(4):
                s = s + a[i][k] * b[k][j]
            out[i][j] = s
    return out

def tpoint(m, v):
    return [((m[r][0] * v[0] + m[r][1] * v[1]) + m[r][2] * v[2]) + m[r][3] for r in range(3)]

def tdir(m, v):
    return [(m[r][0] * v[0] + m[r][1] * v[1]) + m[r][2] * v[2] for r in range(3)]

RING_Z = [1048576.0, 3145728.0, 5242880.0, 7340032.0, 9961472.0, 11534336.0, 13631488.0]
LIGHT = (0, -1879048192, -2147483648)

class Sim:
    def __init__(self):
        self.pos = [-88473600, -32768000, 0]
        self.target = [58982400, -16384000, -16384000]
        self.pitch = 0; self.heading = 0; self.roll = 0
        self.yaw = 0
        self.last_target_tick = 0; self.last_tick = 0; self.frame_ticks = -1
        self.hist = [0] * 28
        self.body = [[0.0] * 4 for _ in range(4)]
        self.seg = [None] * 7
        self.segn = [None] * 7
        self.rand = 1
        self.camera = [0, 0, 30801920]

    def random(self):
        self.rand = (self.rand * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.rand >> 16) & 32767

    def turn(self, wanted, cur, k, e, g):
        diff = float(math.trunc(wanted - cur))
        sign = 1 if 1 <= diff <= 2147483647 else -1
        mag = math.pow(abs(diff) * k, e) * g
        return sign * min(math.trunc(mag), 33554432)

    def update(self, tick):
        if self.frame_ticks < 0:
            self.frame_ticks = 0
        else:
            d = i32(tick - self.last_tick)
            self.frame_ticks = d if d <= 100 else 0
        self.last_tick = tick
        speed = tdiv(i32(-i32(5 * self.frame_ticks * 65536)), 2)
        delta = tdir(self.body, [0.0, 0.0, float(speed)])
        self.pos = [math.trunc(self.pos[i] + delta[i]) for i in range(3)]
        D = [i32(self.target[i] - self.pos[i]) for i in range(3)]
        if float(D[0]) ** 2 + float(D[1]) ** 2 + float(D[2]) ** 2 < 1546188226560000.0 or i32(tick - self.last_target_tick) > 1280:
            old = self.target[:]
            while True:
                r1, r2, r3 = self.random(), self.random(), self.random()
                self.target[0] = math.trunc(r1 * 235929600.0 * 3.051850947599719e-05 + (-117964800.0))
                y = math.trunc((r2 * 65536000.0 * 3.051850947599719e-05 + (-34492631.0)) * 0.3333333333333333 + self.target[1])
                self.target[1] = max(-32768000, min(32768000, y))
                self.target[2] = math.trunc(r3 * 32768000.0 * 3.051850947599719e-05 + (-16384000.0))
                if sum(float(self.target[i] - old[i]) ** 2 for i in range(3)) >= 2.473901162496e16:
                    break
            self.last_target_tick = tick
            D = [i32(self.target[i] - self.pos[i]) for i in range(3)]
        wanted = math.atan2(float(i32(-D[0])), float(i32(-D[2]))) / PI * 2147483648.0
        self.yaw = i32(self.yaw + self.turn(wanted, self.yaw, 2.9802322387695314e-09, 5, 2097152.0))
        h = math.sin(math.fmod(tick * 0.03333333333333333, 6.251769380643688)) * 536870912.0 + self.yaw
        self.heading = i32(math.trunc(h))
        horizontal = math.sqrt(float(D[2]) * D[2] + float(D[0]) * D[0])
        wanted = math.atan2(float(D[1]), horizontal) / PI * 2147483648.0
        self.pitch = i32(self.pitch + self.turn(wanted, self.pitch, 3.725306316238075e-09, 3, 393216.0))
        self.hist = [self.heading] + self.hist[:27]
        self.roll = i32(5 * (self.hist[0] - self.hist[1]))
        self.body = from_angles(self.pitch, self.heading, self.roll, self.pos)
        linv = invert(from_angles(*LIGHT, (0, 0, 0)))
        P = [float(x) for x in self.pos]
        zp = 0.0
        for s in range(7):
            h3 = self.hist[3 + 4 * s]
            a = (self.pitch, h3, i32(5 * (self.hist[2 + 4 * s] - h3)))
            self.segn[s] = mul(linv, from_angles(*a, (0, 0, 0)))
            M = from_angles(*a, tuple(math.trunc(x) for x in P))
            T = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, -zp], [0.0, 0.0, 0.0, 1.0]]
            self.seg[s] = mul(M, T)
            zp = RING_Z[s]
            P = tpoint(self.seg[s], [0.0, 0.0, zp])
        for i, lim, clamp in ((0, 160, 31457280), (1, 140, 27525120)):
            q = tdiv(self.pos[i], 196608)
            self.camera[i] = -clamp if q < -lim else clamp if q > lim else self.pos[i]

    def view(self):
        cam = from_angles(0, 0, 0, self.camera)
        v = invert(cam)
        nose = mul(v, self.body)
        rings = [mul(v, self.seg[s]) for s in range(7)]
        nn = mul(invert(from_angles(*LIGHT, (0, 0, 0))), self.body)
        return nose, rings, nn

def waves(tick, cam):
    t = tdiv(i32(tick * 2), 3)
    cx = tdiv(cam[0], 196608)
    cols = [math.trunc(i * 300.0 * 0.003125 + (math.cos(math.fmod((float(cx) + i + t) * 0.05, 6.283185307179586)) + 1) * 10.0) for i in range(320)]
    cy = -tdiv(cam[1], 196608)
    rows = [math.trunc(j * 197.0 * 0.005 + (math.cos(math.fmod(((float(cy) + j) + t * 1.7) * 0.09090909090909091, 6.283185307179586)) + 1) * 1.5) * 320 for j in range(200)]
    return cols, rows

def tick_at(frame):
    # Deterministic elapsed ticks: 0..5, a pause now and then.
    return frame * 3 + (frame * frame) % 7 - 3

def hexd(x):
    return float(x).hex()

if __name__ == "__main__":
    sim = Sim()
    checkpoints = {1, 2, 10, 100, 1000, 5000, 20000}
    tick = 0
    for frame in range(1, 20001):
        tick = max(0, tick_at(frame))
        sim.update(tick)
        if frame in checkpoints:
            nose, rings, nn = sim.view()
            print(f"    {{{frame}, {tick}, {{{sim.pos[0]}, {sim.pos[1]}, {sim.pos[2]}}}, {{{sim.target[0]}, {sim.target[1]}, {sim.target[2]}}}, "
                  f"{{{sim.pitch}, {sim.heading}, {sim.roll}}}, {sim.yaw}, {sim.last_target_tick}, {{{sim.camera[0]}, {sim.camera[1]}}},")
            print(f"     {hexd(sim.body[0][2])}, {hexd(sim.seg[6][2][3])}, {hexd(sim.segn[3][1][0])}, {hexd(rings[4][0][3])}, {hexd(nn[2][1])}}},")
    for tick, cam in ((0, (0, 0)), (12345, (-31457280, -27525120)), (777, (1000000, 500000))):
        cols, rows = waves(tick, cam)
        print(tick, cam, sum(c * (i + 1) for i, c in enumerate(cols)), sum(r * (j + 1) for j, r in enumerate(rows)), cols[:4], rows[:4])
