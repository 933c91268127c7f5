#include "console/platform.h"
#include "zor/route_planner.h"

int main() { dos::run_dos_program(zor::run_route_planner); }
