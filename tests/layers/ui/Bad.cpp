#include "sim/SlimeSimulation.h"
