#include "resident.h"

int main() {
  lasergraphy::ResidentState program;
  return lasergraphy::install(program);
}
