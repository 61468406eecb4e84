#version 120
// One tile pixel: its colour index from the atlas, index 0 transparent, the
// colour from the palette texture's row for this frame line.
uniform sampler2D atlas;
uniform sampler2D palettes;
uniform float palette_width;
varying vec3 atlas_uv;
varying float line_y;
void main() {
    float palette = floor(atlas_uv.z + 0.5);
    float index = floor(texture2D(atlas, atlas_uv.xy).r * 255.0 + 0.5);
    if (index < 0.5) discard;
    vec2 at = vec2((palette * 16.0 + index + 0.5) / palette_width, (floor(line_y) + 0.5) / 224.0);
    gl_FragColor = vec4(texture2D(palettes, at).rgb, 1.0);
}
