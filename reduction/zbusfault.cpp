/*
 * Runs the shared zbus_main with the settings from zbusfault_variant.
 */
#include "reduction/zbus_program.h"

int zbusfault_main() {
  return reduction::zbus_main(reduction::zbusfault_variant());
}
