// Radians to degrees as every program of the suite converts them: by the factor 57.3,
// not 180/pi, so printed and saved angles are 0.0087 % below the exact ones.
#pragma once

namespace loadflow {

inline constexpr double kDegreesPerRadian = 57.3;

}  // namespace loadflow
