#include "app/GameManager.h"
