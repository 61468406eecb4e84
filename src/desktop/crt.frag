#version 120

// A cathode-ray tube: curved glass, a soft beam with a faint halo, scanlines
// that widen on bright lines, an aperture grille fixed to the physical output
// pixels and a vignette. All colour work is in linear light.

uniform sampler2D screen;
// The texture's size in texels.
uniform vec2 source_size;
// Beams across (the frame's native width) and down (224).
uniform vec2 beam_size;
// The drawn rectangle in output pixels.
uniform vec2 viewport_size;
// The barrel bend, 0 (flat) to 0.18.
uniform float curvature;
// Scanline strength, 0 to 1.
uniform float scanlines;

// (0, 0) at the top-left corner of the picture, (1, 1) at the bottom-right.
varying vec2 screen_uv;

vec3 light(vec2 uv) {
    vec2 half_texel = 0.5 / source_size;
    vec3 c = texture2D(screen, clamp(uv, half_texel, vec2(1.0) - half_texel)).rgb;
    return pow(c, vec3(2.2));
}

void main() {
    vec2 p = screen_uv * 2.0 - 1.0;
    p = vec2(p.x * (1.0 + curvature * p.y * p.y), p.y * (1.0 + curvature * p.x * p.x));
    vec2 uv = p * 0.5 + 0.5;

    // The glass: a rounded rectangle of half-size 1, corner radius 0.035.
    vec2 corner = abs(p) - vec2(0.965);
    float glass = length(max(corner, 0.0)) + min(max(corner.x, corner.y), 0.0) - 0.035;
    float edge = 1.0 - smoothstep(-2.0 / min(viewport_size.x, viewport_size.y), 0.0, glass);
    if (edge <= 0.0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    vec2 dx = vec2(0.55 / beam_size.x, 0.0);
    vec3 color = light(uv) * 0.64 + (light(uv - dx) + light(uv + dx)) * 0.18;

    vec2 dy = vec2(0.0, 1.0 / beam_size.y);
    vec3 halo = light(uv - 2.5 * dx) + light(uv + 2.5 * dx) + light(uv - dy) + light(uv + dy);
    color += max(halo * 0.25 - 0.25, 0.0) * 0.10;

    // Brighter lines are wider. The lines fade in between one and two output
    // pixels per frame line, so lines too small to resolve do not alias into
    // dark bands.
    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float w = 0.50 + 0.08 * sqrt(luminance) - 0.14 * scanlines;
    float w2 = w * w;
    float d = fract(uv.y * beam_size.y) - 0.5;
    float beam = (exp(-d * d / w2) + exp(-(d - 1.0) * (d - 1.0) / w2) + exp(-(d + 1.0) * (d + 1.0) / w2)) /
                 (1.0 + 2.0 * exp(-1.0 / w2));
    color *= mix(1.0, beam, smoothstep(1.0, 2.0, viewport_size.y / beam_size.y));

    float stripe = mod(floor(gl_FragCoord.x), 3.0);
    vec3 mask = vec3(0.82);
    if (stripe < 0.5) {
        mask.r = 1.0;
    } else if (stripe < 1.5) {
        mask.g = 1.0;
    } else {
        mask.b = 1.0;
    }
    float visibility = smoothstep(1.5, 3.0, viewport_size.x / beam_size.x);
    color *= mix(vec3(1.0), mask * 1.10, visibility);

    color *= 1.0 - 0.10 * (0.5 * p.x * p.x + 0.5 * p.y * p.y);

    gl_FragColor = vec4(pow(max(color, 0.0), vec3(1.0 / 2.2)) * edge, 1.0);
}
