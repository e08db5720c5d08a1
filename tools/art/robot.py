"""The mascot: a friendly robot, drawn in a 130 x 133 design box and placed
anywhere at any scale. Poses: wave (left arm up), bye (right arm up), cheer
(both arms up) and think (a hand at the head)."""

from mvg import Linear, Radial, circle, ellipse, n, path, rrect

NAVY = "#16244f"
STEEL = "#c9d6ef"
GLOVE = "#ffb020"

# Arms as (shoulder, control point, hand centre) per pose, left then right.
ARMS = {
    "wave": (((38, 84), (18, 80), (14, 52)), ((88, 84), (104, 96), (106, 113))),
    "bye": (((38, 84), (22, 96), (20, 113)), ((88, 84), (108, 80), (112, 52))),
    "cheer": (((38, 84), (16, 80), (12, 50)), ((88, 84), (110, 80), (114, 50))),
    "think": (((38, 84), (22, 96), (20, 113)), ((88, 84), (116, 86), (104, 60))),
}


class Robot:
    def __init__(self, ox, oy, scale, pose="wave"):
        self.ox, self.oy, self.s, self.pose = ox, oy, scale, pose

    def p(self, x, y):
        return (self.ox + x * self.s, self.oy + y * self.s)

    def q(self, x, y):
        a, b = self.p(x, y)
        return "%s,%s" % (n(a), n(b))

    def w(self, v):
        return v * self.s

    def rr(self, x0, y0, x1, y1, r):
        a, b = self.p(x0, y0)
        c, d = self.p(x1, y1)
        return rrect(a, b, c, d, self.w(r))

    def circ(self, x, y, r):
        a, b = self.p(x, y)
        return circle(a, b, self.w(r))

    def ell(self, x, y, rx, ry):
        a, b = self.p(x, y)
        return ellipse(a, b, self.w(rx), self.w(ry))

    def curve(self, a, ctl, b):
        return path("M %s Q %s %s" % (self.q(*a), self.q(*ctl), self.q(*b)))

    def vgrad(self, y0, y1, top, bottom):
        return Linear(self.p(0, y0), self.p(0, y1), [(0, top), (1, bottom)])

    def draw(self, cv):
        p, w = self.p, self.w
        arms = ARMS[self.pose]
        # arms first: the body covers the shoulders
        for (sh, ctl, hand) in arms:
            cv.shape(self.curve(sh, ctl, hand), stroke=NAVY, width=w(12))
            cv.shape(self.curve(sh, ctl, hand), stroke=STEEL, width=w(7))
        for (sh, ctl, hand) in arms:
            cv.shape(self.circ(hand[0], hand[1], 8),
                     fill=Radial(p(hand[0] - 3, hand[1] - 3), w(11), [(0, "#fff0b0"), (0.5, GLOVE), (1, "#e07000")]),
                     stroke=NAVY, width=w(2.2))
        # antenna
        cv.shape(path("M %s L %s" % (self.q(62, 20), self.q(62, 13))), stroke=NAVY, width=w(3))
        cv.shape(self.circ(62, 9, 6),
                 fill=Radial(p(62, 9), w(7), [(0, "#ffc8b8"), (0.4, "#ff3020"), (1, "#a00000")], focus=p(60, 6.5)),
                 stroke=NAVY, width=w(2))
        # legs and feet
        for x in (47, 70):
            cv.shape(self.rr(x, 110, x + 9, 124, 1), fill=self.vgrad(112, 124, "#b4c4e4", "#7f94c0"),
                     stroke=NAVY, width=w(2.2))
        for x in (40, 66):
            cv.shape(self.rr(x, 121, x + 20, 131, 5), fill=self.vgrad(121, 131, "#4a72e0", "#142a6c"),
                     stroke=NAVY, width=w(2.2))
        # neck and body
        cv.shape(self.rr(54, 64, 70, 76, 1), fill="#8fa4cc", stroke=NAVY, width=w(2.2))
        cv.shape(self.rr(34, 73, 92, 116, 12), fill=self.vgrad(73, 116, "#5d8dff", "#1a3ca4"),
                 stroke=NAVY, width=w(2.5))
        cv.shape(self.curve((40, 106), (39, 80), (54, 77.5)), stroke="#a8c4ff", width=w(2.2))
        cv.shape(self.rr(45, 81, 81, 105, 5), fill=self.vgrad(81, 105, "#f2f6ff", "#b7c8ea"),
                 stroke=NAVY, width=w(1.5))
        for x, col in ((54, "#ff3322"), (63, "#ffd400"), (72, "#22dd44")):
            cv.shape(self.circ(x, 89, 3.6), fill=col, stroke=NAVY, width=w(1))
            cv.shape(self.circ(x - 1, 88, 1.1), fill="#ffffff")
        cv.shape(self.rr(50, 96.5, 76, 100, 1.5), fill="#7390cc")
        # ears, head, visor
        for x in (21, 95):
            cv.shape(self.rr(x, 36, x + 10, 54, 4), fill=self.vgrad(36, 54, "#ffd060", "#e88000"),
                     stroke=NAVY, width=w(2.2))
        cv.shape(self.rr(28, 19, 98, 68, 15), fill=self.vgrad(19, 68, "#f6f9ff", "#9fb4da"),
                 stroke=NAVY, width=w(2.5))
        cv.shape(self.rr(36, 28, 90, 60, 10), fill=self.vgrad(28, 60, "#2d4280", "#0c1532"),
                 stroke=NAVY, width=w(1.5))
        cv.shape(self.curve((32.5, 50), (31.5, 24), (52, 22.5)), stroke="#ffffff", width=w(2.2))
        self.face(cv)

    def face(self, cv):
        w = self.w
        eye = "#30e0ff"
        if self.pose == "cheer":
            for x in (52, 74):            # happy closed eyes
                cv.shape(self.curve((x - 6, 45), (x, 34), (x + 6, 45)), stroke=eye, width=w(3))
            cv.shape(path("M %s Q %s %s Z" % (self.q(51, 49), self.q(63, 61), self.q(75, 49))), fill=eye)
            return
        look = (2.0, -1.5) if self.pose == "think" else (0.0, 0.0)
        for x in (52, 74):
            cv.shape(self.ell(x, 42, 6, 7), fill=eye)
            cv.shape(self.circ(x + 2 + look[0], 39 + look[1], 2), fill="#ffffff")
        if self.pose == "think":
            cv.shape(self.curve((57, 52.5), (64, 54.5), (70, 50)), stroke=eye, width=w(2.5))
        else:
            cv.shape(self.curve((53, 51), (63, 57), (73, 51)), stroke=eye, width=w(2.5))
