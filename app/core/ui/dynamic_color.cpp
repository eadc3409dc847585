/*
 * Generates accent colours by moving between sRGB and the CAM16 colour appearance model. A seed
 * colour is reduced to its hue, and tones of that hue are then found by search, because no direct
 * formula here gives the sRGB colour for a hue, chroma and tone. The outer search in Hct::solve
 * lowers chroma and the inner one in findCamByJ adjusts lightness J. Both directions of the
 * conversion share one fixed set of viewing conditions and must use the same constants, or round
 * trips would drift.
 */
#include "core/ui/dynamic_color.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tarvene::dynamic_color {

namespace {

constexpr double kPi = std::numbers::pi;

// Undoes the sRGB gamma and scales to 0..100, the range the matrices and white point below expect:
// 255 gives 100.
double linearized(int component) {
  const double n = component / 255.0;
  return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// Colours outside sRGB arrive here as values below 0 or above 100. Negatives take the linear
// branch, so pow never sees them, and the clamp then cuts the channel to 0 or 255.
int delinearized(double component) {
  const double n = component / 100.0;
  const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
  return std::clamp(static_cast<int>(std::lround(d * 255.0)), 0, 255);
}

double labF(double t) {
  constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInvF(double ft) {
  constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  const double ft3 = ft * ft * ft;
  return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

// L* 50 gives a luminance of about 18.4, not 50, since L* follows perceived lightness.
double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }

double sign(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }

struct ViewingConditions {
  double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
  double rgbD[3];

  // Built once, on first use, and shared by every conversion; the initialisation of a local static
  // is thread-safe.
  static const ViewingConditions& standard() {
    static const ViewingConditions vc = make();
    return vc;
  }

  static ViewingConditions make() {
    const double white[3] = {95.047, 100.0, 108.883};
    const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0, surround = 2.0;
    const double rW = white[0] * 0.401288 + white[1] * 0.650173 + white[2] * -0.051461;
    const double gW = white[0] * -0.250268 + white[1] * 1.204414 + white[2] * 0.045854;
    const double bW = white[0] * -0.002079 + white[1] * 0.048952 + white[2] * 0.953127;
    // With surround at 2.0, f is 1.0 and c comes out at 0.69.
    const double f = 0.8 + surround / 10.0;
    const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    ViewingConditions vc{};
    vc.nc = f;
    vc.c = c;
    // Each gain lies between 1 (no adaptation) and 100 / rW (white fully neutralised), weighted by
    // d.
    vc.rgbD[0] = d * (100.0 / rW) + 1.0 - d;
    vc.rgbD[1] = d * (100.0 / gW) + 1.0 - d;
    vc.rgbD[2] = d * (100.0 / bW) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k, k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.fLRoot = std::pow(vc.fl, 0.25);
    vc.n = yFromLstar(backgroundLstar) / white[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    double rgbA[3];
    const double w[3] = {rW, gW, bW};
    for (int i = 0; i < 3; ++i) {
      const double factor = std::pow(vc.fl * vc.rgbD[i] * w[i] / 100.0, 0.42);
      rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    // The response to white, by the same weights as p2 in Cam16::fromColor. Dividing by it there
    // puts white at J 100, so the two formulas must change together.
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    return vc;
  }
};

Cam16 withUcs(double j, double chroma, double hue) {
  const auto& vc = ViewingConditions::standard();
  Cam16 cam;
  cam.j = j;
  cam.chroma = chroma;
  cam.hue = hue;
  const double m = chroma * vc.fLRoot;
  const double hueRadians = hue * kPi / 180.0;
  // Rescales J for distances while keeping the ends fixed: 0 stays 0, 100 stays 100 and 50 becomes
  // about 63.
  cam.jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
  const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
  cam.astar = mstar * std::cos(hueRadians);
  cam.bstar = mstar * std::sin(hueRadians);
  return cam;
}

}  // namespace

double lstarFromColor(const QColor& color) {
  const double y =
      0.2126 * linearized(color.red()) + 0.7152 * linearized(color.green()) + 0.0722 * linearized(color.blue());
  return 116.0 * labF(y / 100.0) - 16.0;
}

// Always a neutral grey; tone 50 gives 119 in each channel.
QColor colorFromLstar(double lstar) {
  const int c = delinearized(yFromLstar(lstar));
  return QColor(c, c, c);
}

Cam16 Cam16::fromColor(const QColor& color) {
  const auto& vc = ViewingConditions::standard();
  const double r = linearized(color.red()), g = linearized(color.green()), b = linearized(color.blue());
  const double x = 0.41233895 * r + 0.35762064 * g + 0.18051042 * b;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = 0.01932141 * r + 0.11916382 * g + 0.95034478 * b;
  const double cone[3] = {0.401288 * x + 0.650173 * y - 0.051461 * z, -0.250268 * x + 1.204414 * y + 0.045854 * z,
                          -0.002079 * x + 0.048952 * y + 0.953127 * z};
  double adapted[3];
  for (int i = 0; i < 3; ++i) {
    const double d = vc.rgbD[i] * cone[i];
    // A fractional power of a negative number is NaN, so the magnitude is raised and the sign put
    // back on the next line.
    const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
    adapted[i] = sign(d) * 400.0 * af / (af + 27.13);
  }
  const double rA = adapted[0], gA = adapted[1], bA = adapted[2];
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double bb = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
  double hue = std::atan2(bb, a) * 180.0 / kPi;
  // atan2 yields -180..180 degrees; these two lines bring it into 0..360.
  if (hue < 0) hue += 360.0;
  if (hue >= 360.0) hue -= 360.0;
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  // The shift leaves the cosine below unchanged, which is why toColor can use the plain hue and
  // still match.
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  // The 0.305 keeps the divisor above zero for black, where all responses are 0 and chroma becomes
  // 0.
  const double t = p1 * std::hypot(a, bb) / (u + 0.305);
  const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
  const double chroma = alpha * std::sqrt(j / 100.0);
  return withUcs(j, chroma, hue);
}

Cam16 Cam16::fromJch(double j, double chroma, double hue) { return withUcs(j, chroma, hue); }

QColor Cam16::toColor() const {
  const auto& vc = ViewingConditions::standard();
  // Black and greys skip the division, which would otherwise be by zero at J 0; alpha 0 then makes
  // a and b zero.
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double hRad = hue * kPi / 180.0;
  const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
  const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double p2 = ac / vc.nbb;
  const double hSin = std::sin(hRad), hCos = std::cos(hRad);
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
  const double a = gamma * hCos, b = gamma * hSin;
  const double adapted[3] = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                             (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                             (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  double f[3];
  for (int i = 0; i < 3; ++i) {
    // The max keeps the base of the fractional power from going negative when a response exceeds
    // 400.
    const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
    const double c = sign(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
    f[i] = c / vc.rgbD[i];
  }
  const double x = 1.86206786 * f[0] - 1.01125463 * f[1] + 0.14918677 * f[2];
  const double y = 0.38752654 * f[0] + 0.62144744 * f[1] - 0.00897398 * f[2];
  const double z = -0.01584150 * f[0] - 0.03412294 * f[1] + 1.04996444 * f[2];
  const double lr = 3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z;
  const double lg = -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585323056175 * z;
  const double lb = 0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z;
  // Out-of-gamut colours are clipped channel by channel, which can shift hue and tone; findCamByJ
  // checks for that.
  return QColor(delinearized(lr), delinearized(lg), delinearized(lb));
}

double Cam16::distance(const Cam16& o) const {
  const double dJ = jstar - o.jstar, dA = astar - o.astar, dB = bstar - o.bstar;
  return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
}

// Tone is L* from luminance, not CAM16's J, so the two lightness scales must not be mixed.
Hct Hct::fromColor(const QColor& color) {
  const Cam16 cam = Cam16::fromColor(color);
  return {cam.hue, cam.chroma, lstarFromColor(color)};
}

namespace {

// Searches J for the colour of that hue and chroma whose clipped sRGB form has the tone.
std::optional<Cam16> findCamByJ(double hue, double chroma, double tone) {
  double low = 0.0, high = 100.0;
  double bestDL = 1000.0, bestDE = 1000.0;
  std::optional<Cam16> best;
  // Halving 0..100 until the gap is at most 0.01 takes up to 14 rounds.
  while (std::abs(low - high) > 0.01) {
    const double mid = low + (high - low) / 2.0;
    const QColor clipped = Cam16::fromJch(mid, chroma, hue).toColor();
    const double clippedLstar = lstarFromColor(clipped);
    const double dL = std::abs(tone - clippedLstar);
    if (dL < 0.2) {
      const Cam16 camClipped = Cam16::fromColor(clipped);
      // Both sides have the clipped colour's own J and chroma, so dE measures only how far
      // clipping moved the hue. Lost chroma does not count against a candidate.
      const double dE = camClipped.distance(Cam16::fromJch(camClipped.j, camClipped.chroma, hue));
      if (dE <= 1.0 && dE <= bestDE) {
        bestDL = dL;
        bestDE = dE;
        best = camClipped;
      }
    }
    if (bestDL == 0.0 && bestDE == 0.0) break;
    // Tone rises with J, so a result that is too dark moves the lower bound up.
    if (clippedLstar < tone)
      low = mid;
    else
      high = mid;
  }
  return best;
}

}  // namespace

QColor Hct::solve(double hue, double chroma, double tone) {
  // Near-grey requests, and tones that round to 0 or 100, leave no room for a visible hue, so a
  // grey is returned without searching.
  if (chroma < 1.0 || std::round(tone) <= 0.0 || std::round(tone) >= 100.0) return colorFromLstar(tone);
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360.0;
  // Largest chroma at or below the request that still meets the tone.
  double high = chroma, mid = chroma, low = 0.0;
  bool firstLoop = true;
  std::optional<Cam16> answer;
  while (std::abs(low - high) >= 0.4) {
    const auto possible = findCamByJ(hue, mid, tone);
    if (firstLoop) {
      // The first pass tries the full chroma and ends at once if it fits. Otherwise halving
      // starts: a request of 36 tries 18, then 27 if 18 fits or 9 if it does not.
      if (possible) return possible->toColor();
      firstLoop = false;
      mid = low + (high - low) / 2.0;
      continue;
    }
    if (!possible) {
      high = mid;
    } else {
      answer = possible;
      low = mid;
    }
    mid = low + (high - low) / 2.0;
  }
  // With no workable chroma found, tone is kept and colour given up.
  return answer ? answer->toColor() : colorFromLstar(tone);
}

SeededScheme seededScheme(const QColor& seed, bool dark) {
  // Only the hue is used from here on, so a pale and a vivid seed of equal hue give the same
  // scheme.
  const Hct source = Hct::fromColor(seed);
  const TonalPalette primary(source.hue, 36.0);
  const TonalPalette secondary(source.hue, 16.0);
  SeededScheme s;
  // Each colour and its "on" partner are requested at least 60 tones apart (80 and 20, 40 and 100,
  // 30 and 90), which keeps text legible; changing one number means checking its partner.
  s.primary = primary.tone(dark ? 80 : 40);
  s.onPrimary = primary.tone(dark ? 20 : 100);
  s.primaryContainer = primary.tone(dark ? 30 : 90);
  s.onPrimaryContainer = primary.tone(dark ? 90 : 10);
  s.secondary = secondary.tone(dark ? 80 : 40);
  s.onSecondary = secondary.tone(dark ? 20 : 100);
  s.secondaryContainer = secondary.tone(dark ? 30 : 90);
  s.onSecondaryContainer = secondary.tone(dark ? 90 : 10);
  return s;
}

}  // namespace tarvene::dynamic_color
