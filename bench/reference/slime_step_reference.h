/* The slime's per-frame step written plainly in C, as the rules of the step
 * read: the touch pass with every sub-step worked out on every interior
 * vertex, the integration, the spring pass vertex by vertex from the centre
 * outward, the normals from the triangles, and the refraction pass. No
 * vector instructions, no skipping, no bookkeeping of what can be left out:
 * the yardstick the real step (sim/SlimeSimulation.cpp) is timed against,
 * and a second reading of the rules that the simulation tests compare it
 * with bit for bit.
 *
 * Not part of the toy: it has no sounds, menu, bubble creation, light or
 * decorations, and none of the bounds the real step keeps for runaway
 * parameter values (they are the identity for every value here). */
#ifndef SLIMETOY_SLIME_STEP_REFERENCE_H
#define SLIMETOY_SLIME_STEP_REFERENCE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  float x, y, z;
} RefVec3;

enum { REF_MAX_SPRINGS = 6 };

typedef struct {
  /* grid */
  int xmax, ymax;
  float xSize, ySize;
  /* parameters, as the step reads them */
  float velocityDecay, stretchFactor, physicsSpeed, tightnessFactor;
  int flipProtectionLevel;
  int isFixedDuringSwipe;
  float materialStickiness, pokeEffect, relativeMovementConstraint, fingerPressStrength;
  float fingerRadius, fingerStrength, refractionLevel;
  /* step state */
  float currentPhysicsSpeed, physicsStrength;
  int isRefractionChanged;
  /* surface, n = xmax * ymax; newPos and prevPos point at bufA / bufB */
  int n;
  RefVec3 *origPos, *bufA, *bufB, *newPos, *prevPos, *velocity, *normals;
  float *uvs; /* u, v per vertex */
  unsigned char *isPermanentlyFixed, *isCurrentlyFixed, *isLastFixed, *isFlipped, *isBubble, *hasChildBubbles;
  int *childBubbles; /* 8 per vertex */
  int *springCount;  /* per vertex */
  int *springOther;  /* REF_MAX_SPRINGS per vertex */
  float *springRest, *springStrength;
  int triCount; /* indices, three per triangle */
  int *tris;
} RefSlime;

/* One finger of a step, its points already in the slime's local plane. */
typedef struct {
  RefVec3 last, cur;
  int up; /* lifted this frame */
} RefFinger;

/* Allocates every array for an xmax x ymax grid (zeroed); RefSlimeFree frees them. */
void RefSlimeAlloc(RefSlime* s, int xmax, int ymax, int triCount);
void RefSlimeFree(RefSlime* s);

/* One step with the given fingers (all of them touching the slime). */
void RefSlimeStep(RefSlime* s, const RefFinger* fingers, int fingerCount);

#ifdef __cplusplus
}
#endif

#endif
