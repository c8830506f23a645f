/* The slime's per-frame step, plainly (see slime_step_reference.h). */
#include "bench/reference/slime_step_reference.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* Advances a grid of slime vertices by one frame. RefSlimeStep resets the fixed flags, lets each
   finger drag and press the inner vertices, damps and applies the velocities, relaxes the springs,
   and derives normals and texture coordinates from the final positions. All state lives in one
   RefSlime, whose newPos and prevPos point at two buffers that trade places. RefSlimeAlloc must
   come first and leaves the surface, springs and parameters zero for the caller to fill in. The
   touch pass has to precede the physics, as it decides which vertices count as fixed. */
static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp(t, 0.0f, 1.0f); }
static RefVec3 Sub(RefVec3 a, RefVec3 b) {
  RefVec3 r = {a.x - b.x, a.y - b.y, a.z - b.z};
  return r;
}

void RefSlimeAlloc(RefSlime* s, int xmax, int ymax, int triCount) {
  size_t n = (size_t)xmax * (size_t)ymax;
  memset(s, 0, sizeof *s);
  s->xmax = xmax;
  s->ymax = ymax;
  s->n = (int)n;
  s->origPos = calloc(n, sizeof(RefVec3));
  s->bufA = calloc(n, sizeof(RefVec3));
  s->bufB = calloc(n, sizeof(RefVec3));
  s->velocity = calloc(n, sizeof(RefVec3));
  s->normals = calloc(n, sizeof(RefVec3));
  s->uvs = calloc(2 * n, sizeof(float));
  s->isPermanentlyFixed = calloc(n, 1);
  s->isCurrentlyFixed = calloc(n, 1);
  s->isLastFixed = calloc(n, 1);
  s->isFlipped = calloc(n, 1);
  s->isBubble = calloc(n, 1);
  s->hasChildBubbles = calloc(n, 1);
  s->childBubbles = calloc(8 * n, sizeof(int));
  s->springCount = calloc(n, sizeof(int));
  s->springOther = calloc(REF_MAX_SPRINGS * n, sizeof(int));
  s->springRest = calloc(REF_MAX_SPRINGS * n, sizeof(float));
  s->springStrength = calloc(REF_MAX_SPRINGS * n, sizeof(float));
  s->triCount = triCount;
  /* triCount is the number of indices, so no factor of three is applied here. */
  s->tris = calloc((size_t)triCount, sizeof(int));
  s->newPos = s->bufA;
  s->prevPos = s->bufB;
}

void RefSlimeFree(RefSlime* s) {
  free(s->origPos);
  free(s->bufA);
  free(s->bufB);
  free(s->velocity);
  free(s->normals);
  free(s->uvs);
  free(s->isPermanentlyFixed);
  free(s->isCurrentlyFixed);
  free(s->isLastFixed);
  free(s->isFlipped);
  free(s->isBubble);
  free(s->hasChildBubbles);
  free(s->childBubbles);
  free(s->springCount);
  free(s->springOther);
  free(s->springRest);
  free(s->springStrength);
  free(s->tris);
  /* Clearing the pointers makes a second call harmless, since free accepts null. */
  memset(s, 0, sizeof *s);
}

/* Only the pointers change places; afterwards newPos holds older positions until they are written
   again. */
static void Swap(RefSlime* s) {
  RefVec3* t = s->prevPos;
  s->prevPos = s->newPos;
  s->newPos = t;
}

/* The fold repair of one triangle: a2 cut back to 90 % of the way to the
 * line through b1, b2 when the move a1 -> a2 crosses it; z stays a2's. */
static RefVec3 HandleTriangleFlip(RefVec3 a1, RefVec3 a2, RefVec3 b1, RefVec3 b2) {
  float x1 = a1.x, y1 = a1.y, x2 = a2.x, y2 = a2.y, x3 = b1.x, y3 = b1.y, x4 = b2.x, y4 = b2.y;
  float D = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  float m, o, px, py;
  int crosses;
  /* D is zero when the move is parallel to the line or has no length, and there is no crossing
     point to divide for. */
  if (D == 0) return a2;
  m = x1 * y2 - y1 * x2;
  o = x3 * y4 - y3 * x4;
  px = (m * (x3 - x4) - (x1 - x2) * o) / D;
  py = (m * (y3 - y4) - (y1 - y2) * o) / D;
  /* The crossing must lie on the move itself, tested along x unless the move is vertical. A move
     from (0,0) to (2,0) over the line x = 1 gives px = 1 and is cut back to x = 0.9. */
  if (x2 > x1) crosses = x1 <= px && px < x2;
  else if (x2 < x1) crosses = x2 < px && px <= x1;
  else if (y2 > y1) crosses = y1 <= py && py < y2;
  else crosses = y2 < py && py <= y1;
  if (crosses) {
    RefVec3 r = {Lerp(x1, px, 0.9f), Lerp(y1, py, 0.9f), a2.z};
    return r;
  }
  return a2;
}

/* Tests the turn from a to b: a = (1,0), b = (0,-1) gives -1, the unfolded order in which
   FingerTouch walks round its neighbours. */
static int IsFlip(RefVec3 a, RefVec3 b) { return a.x * b.y - a.y * b.x > 0; }

static void FingerTouch(RefSlime* s, const RefFinger* f, int i, RefVec3 fp, RefVec3 motion) {
  RefVec3 pos = s->prevPos[i];
  float dx = pos.x - fp.x, dy = pos.y - fp.y;
  /* Squared distance in the plane, scaled so that 1 means 1.4 finger radii; height plays no part. */
  float r2 = (dx * dx + dy * dy) / (s->fingerRadius * s->fingerRadius * 1.4f * 1.4f);
  float w, rx, ry, lx, ly, ps, a, b, t, z1;
  RefVec3 R, L, N, P, NR, PL, c;
  int xm = s->xmax, k;
  if (r2 > 1) {
    s->newPos[i] = s->prevPos[i];
    return;
  }
  /* A smooth falloff from finger centre to rim. With fingerStrength 0 it is about 0.95 at the
     centre; at exactly one fingerRadius it is about 0.05 whatever the strength. */
  w = 1 / (1 + expf(-6 * ((s->fingerStrength + 1) * (1 - 1.4f * sqrtf(r2)) - 0.5f)));

  /* A lifted finger moves nothing and only changes velocity. With stickiness 1, pokeEffect 0.5, z
     = 2 and w above 0.7, poke is 0.05 and stick becomes 0.5, then 0.65, so z velocity changes by
     -1.3 times the current speed. */
  if (f->up) {
    s->newPos[i] = s->prevPos[i];
    if (w > 0.25f) {
      float stick = s->materialStickiness, poke = 0, z = s->newPos[i].z;
      if (z > 0) {
        if (w > 0.7f && s->pokeEffect > 0.01f) {
          poke = s->pokeEffect * z * 0.05f;
          stick = stick - s->pokeEffect;
        }
        stick = stick + stick * z * 0.15f;
      }
      s->velocity[i].x += 0.0f;
      s->velocity[i].y += poke;
      s->velocity[i].z += stick * s->currentPhysicsSpeed * (-2);
    }
    return;
  }

  /* Touching the owner of a bubble bursts it: its eight children and the owner become ordinary
     vertices. Clearing hasChildBubbles keeps this from happening twice. */
  if (s->hasChildBubbles[i]) {
    for (k = 0; k < 8; ++k) s->isBubble[s->childBubbles[8 * i + k]] = 0;
    s->isBubble[i] = 0;
    s->hasChildBubbles[i] = 0;
    s->prevPos[i].z = 0;
    return;
  }
  if (s->isBubble[i]) {
    s->newPos[i] = s->prevPos[i];
    return;
  }

  s->isCurrentlyFixed[i] = s->isPermanentlyFixed[i] || (w > 0.25f && s->isFixedDuringSwipe);

  /* These reads stay inside the grid only because TouchPass skips the border. They come from
     prevPos, so neighbours already moved in this pass do not affect the result. */
  R = s->prevPos[i + 1];
  L = s->prevPos[i - 1];
  N = s->prevPos[i + xm];
  P = s->prevPos[i - xm];
  NR = s->prevPos[i + xm + 1];
  PL = s->prevPos[i - xm - 1];

  /* The whole frame's motion is applied, not a sub-step's share; it does not add up, because pos
     is read from prevPos each time. */
  c.x = pos.x + w * motion.x;
  c.y = pos.y + w * motion.y;
  c.z = pos.z;

  /* The limit is a fraction of the whole surface's size: 0.2 of a width of 10 allows 2, compared
     squared as 4. One neighbour too far away cancels the sideways move. */
  rx = s->relativeMovementConstraint * s->xSize;
  ry = s->relativeMovementConstraint * s->ySize;
  lx = rx * rx;
  ly = ry * ry;
  if ((c.x - R.x) * (c.x - R.x) + (c.y - R.y) * (c.y - R.y) > lx ||
      (c.x - L.x) * (c.x - L.x) + (c.y - L.y) * (c.y - L.y) > lx ||
      (c.x - N.x) * (c.x - N.x) + (c.y - N.y) * (c.y - N.y) > ly ||
      (c.x - P.x) * (c.x - P.x) + (c.y - P.y) * (c.y - P.y) > ly)
    c = pos;

  /* The press goes towards b but no further than a, on either side of zero. With ps = 1, w = 1 and
     all heights 0, a is 3.4 and t is 1; 30 % of the way gives z1 = 0.3, and averaging with the
     neighbours gives 0.18. */
  ps = s->fingerPressStrength;
  a = (0.5f * w + 0.5f) * (3.4f * ps);
  b = pos.z + w * ps;
  if (ps > 0) t = b < a ? b : a;
  else t = a < b ? b : a;
  z1 = Lerp(t, pos.z, 0.7f);
  c.z = (6 * z1 + R.z + L.z + N.z + P.z) / 10;

  /* Levels 50 to 75 shorten a folding move edge by edge, each on the previous result. Levels from
     75 up refuse it outright, height included, so exactly 75 does both. */
  if (s->flipProtectionLevel >= 50 && s->flipProtectionLevel <= 75) {
    c = HandleTriangleFlip(pos, c, R, P);
    c = HandleTriangleFlip(pos, c, P, PL);
    c = HandleTriangleFlip(pos, c, PL, L);
    c = HandleTriangleFlip(pos, c, L, N);
    c = HandleTriangleFlip(pos, c, N, NR);
    c = HandleTriangleFlip(pos, c, NR, R);
  }
  if (s->flipProtectionLevel >= 75) {
    if (IsFlip(Sub(R, c), Sub(P, c)) || IsFlip(Sub(P, c), Sub(PL, c)) || IsFlip(Sub(PL, c), Sub(L, c)) ||
        IsFlip(Sub(L, c), Sub(N, c)) || IsFlip(Sub(N, c), Sub(NR, c)) || IsFlip(Sub(NR, c), Sub(R, c)))
      c = pos;
  }
  s->newPos[i] = c;
}

static void TouchPass(RefSlime* s, const RefFinger* fingers, int fingerCount) {
  int f, st, r, cc;
  for (f = 0; f < fingerCount; ++f) {
    const RefFinger* finger = &fingers[f];
    RefVec3 motion = Sub(finger->cur, finger->last);
    float moved = sqrtf(motion.x * motion.x + motion.y * motion.y + motion.z * motion.z);
    /* One sub-step per 0.4 units moved, from 1 to 5: a move of 1.0 gives 3, at 0, 1/3 and 2/3 of
       the path. */
    int steps = (int)Clamp(ceilf(moved / 0.4f), 1.0f, 5.0f);
    /* Swapped once per finger, not per sub-step, so that the next finger starts from this one's
       result. */
    Swap(s);
    for (st = 0; st < steps; ++st) {
      float t = Clamp((float)st / (float)steps, 0.0f, 1.0f);
      RefVec3 fp;
      fp.x = finger->last.x + (finger->cur.x - finger->last.x) * t;
      fp.y = finger->last.y + (finger->cur.y - finger->last.y) * t;
      fp.z = finger->last.z + (finger->cur.z - finger->last.z) * t;
      for (r = 0; r < s->ymax - 2; ++r) {
        /* Rows and columns are visited from the side the finger moves towards, leaving out the
           outermost ring. */
        int row = motion.y > 0 ? s->ymax - 2 - r : 1 + r;
        for (cc = 0; cc < s->xmax - 2; ++cc) {
          int col = motion.x > 0 ? s->xmax - 2 - cc : 1 + cc;
          FingerTouch(s, finger, col + row * s->xmax, fp, motion);
        }
      }
    }
  }
}

static void Springs(RefSlime* s) {
  int r, c, k;
  /* Scales the rest lengths: tightnessFactor 1 keeps them, 1.5 halves them. */
  float ps = s->physicsStrength, sf = s->stretchFactor, tight = 2 - s->tightnessFactor;
  int xmid = s->xmax / 2, ymid = s->ymax / 2;
  for (r = 0; r < s->ymax; ++r) {
    /* Goes from the middle down to 0, then up from the middle: 5 rows run 2, 1, 0, 3, 4. The order
       affects the result, because each spring moves positions that later springs read. */
    int row = ymid - r >= 0 ? ymid - r : r;
    for (c = 0; c < s->xmax; ++c) {
      int col = xmid - c >= 0 ? xmid - c : c;
      int i = col + row * s->xmax;
      for (k = 0; k < s->springCount[i]; ++k) {
        int j = s->springOther[REF_MAX_SPRINGS * i + k];
        RefVec3* pa = &s->newPos[i];
        RefVec3* pb = &s->newPos[j];
        RefVec3 d = Sub(*pb, *pa);
        float L = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        /* For coinciding ends d is already zero, and the division by L is avoided. */
        if (L > 0) {
          float st = s->springStrength[REF_MAX_SPRINGS * i + k];
          /* Positive for a stretched spring, negative for a squeezed one: with rest 1 and tight 1,
             L = 2 gives 0.5 and L = 0.5 gives -1. */
          float gain = 1 - s->springRest[REF_MAX_SPRINGS * i + k] * tight / L;
          d.x = d.x * st * ps * sf * gain;
          d.y = d.y * st * ps * sf * gain;
          d.z = d.z * st * ps * sf * gain;
        }
        if (!s->isCurrentlyFixed[i]) {
          s->velocity[i].x += d.x, s->velocity[i].y += d.y, s->velocity[i].z += d.z;
          pa->x += d.x, pa->y += d.y, pa->z += d.z;
        } else if (s->isBubble[i]) {
          pa->x += d.x, pa->y += d.y;
        }
        if (!s->isCurrentlyFixed[j]) {
          s->velocity[j].x -= d.x, s->velocity[j].y -= d.y, s->velocity[j].z -= d.z;
          pb->x -= d.x, pb->y -= d.y, pb->z -= d.z;
        } else if (s->isBubble[j]) {
          pb->x -= d.x, pb->y -= d.y;
        }
      }
    }
  }
}

static void Normals(RefSlime* s) {
  int i;
  RefVec3* sum = s->normals;
  memset(sum, 0, (size_t)s->n * sizeof(RefVec3));
  for (i = 0; i < s->triCount; i += 3) {
    int a = s->tris[i], b = s->tris[i + 1], c = s->tris[i + 2];
    RefVec3 e1 = Sub(s->newPos[b], s->newPos[a]), e2 = Sub(s->newPos[c], s->newPos[a]);
    /* The cross product is left unnormalised, so larger triangles weigh more in the vertex normal. */
    RefVec3 f = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    sum[a].x += f.x, sum[a].y += f.y, sum[a].z += f.z;
    sum[b].x += f.x, sum[b].y += f.y, sum[b].z += f.z;
    sum[c].x += f.x, sum[c].y += f.y, sum[c].z += f.z;
  }
  for (i = 0; i < s->n; ++i) {
    RefVec3 v = sum[i];
    float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (sq > 1e-30f) {
      float inv = 1.0f / sqrtf(sq);
      v.x *= inv, v.y *= inv, v.z *= inv;
    } else {
      v.x = v.y = v.z = 0;
    }
    /* Normals are made to face negative z by mirroring z alone; x and y keep their direction. */
    if (v.z > 0) {
      float m;
      v.z = -v.z;
      m = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
      if (m > 1e-5f) v.x /= m, v.y /= m, v.z /= m;
      else v.x = v.y = v.z = 0;
    }
    sum[i] = v;
  }
}

static void Refraction(RefSlime* s) {
  float L = s->refractionLevel;
  int on = fabsf(L) > 0.01f, i, j, w = s->xmax;
  /* The flag holds whether the last run had refraction on, so switching it off still gets one pass
     that writes undistorted coordinates. */
  if (!on && !s->isRefractionChanged) return;
  for (i = 0; i < s->ymax; ++i) {
    for (j = 0; j < s->xmax; ++j) {
      int a = j + i * w;
      float z = s->newPos[a].z;
      /* Slopes across the border count as zero, as there is no neighbour to read. */
      float bl = j > 0 ? (z - s->newPos[a - 1].z) * L : 0.0f;
      float br = j < s->xmax - 1 ? (s->newPos[a + 1].z - z) * L : 0.0f;
      float bd = i > 0 ? (z - s->newPos[a - w].z) * L : 0.0f;
      float bu = i < s->ymax - 1 ? (s->newPos[a + w].z - z) * L : 0.0f;
      s->uvs[2 * a] = -0.5f * bl - 0.5f * br + (s->newPos[a].x + s->xSize * 0.5f) / s->xSize;
      s->uvs[2 * a + 1] = -0.5f * bd - 0.5f * bu + (s->newPos[a].y + s->ySize * 0.5f) / s->ySize;
    }
  }
  s->isRefractionChanged = on;
}

void RefSlimeStep(RefSlime* s, const RefFinger* fingers, int fingerCount) {
  int j;
  float cps, decay, pull;

  for (j = 0; j < s->n; ++j) {
    /* Bubble vertices keep their fixed flag from frame to frame; the others fall back to the
       permanent one before the fingers set it anew. */
    if (!s->isBubble[j]) {
      s->isLastFixed[j] = s->isCurrentlyFixed[j];
      s->isCurrentlyFixed[j] = s->isPermanentlyFixed[j];
    }
    s->isFlipped[j] = 0;
  }

  TouchPass(s, fingers, fingerCount);

  Swap(s);
  /* From here physics works in place on newPos, while prevPos keeps the positions as the fingers
     left them. */
  memcpy(s->newPos, s->prevPos, (size_t)s->n * sizeof(RefVec3));

  cps = s->currentPhysicsSpeed;
  /* A current speed more than 10 % above the set one gets its own damping. The last line of this
     function resets the speed, so it lasts one step. */
  decay = cps > s->physicsSpeed * 1.1f ? 0.3f : s->velocityDecay;
  s->physicsStrength = powf(cps, 4.0f);
  pull = s->physicsSpeed * s->physicsSpeed * 0.02f;

  for (j = 0; j < s->n; ++j) {
    RefVec3* v = &s->velocity[j];
    RefVec3* p = &s->newPos[j];
    if (s->isCurrentlyFixed[j]) {
      v->x = v->y = v->z = 0;
    } else {
      float z;
      v->x *= 1 - decay, v->y *= 1 - decay, v->z *= 1 - decay;
      /* Height alone is drawn back to the original surface, by 2 % a step at physicsSpeed 1, and
         kept within 6 units either way. */
      z = Lerp(p->z, s->origPos[j].z, pull);
      z = Clamp(z + v->z, -6.0f, 6.0f);
      p->x += v->x;
      p->y += v->y;
      p->z = z;
    }
  }

  Springs(s);
  Normals(s);
  Refraction(s);
  s->currentPhysicsSpeed = s->physicsSpeed;
}
