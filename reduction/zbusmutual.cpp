/*
 * Runs the shared zbus_main with the settings from zbusmutual_variant.
 */
#include "reduction/zbus_program.h"

int zbusmutual_main() {
  return reduction::zbus_main(reduction::zbusmutual_variant());
}
