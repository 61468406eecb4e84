#version 120
// Tile vertices in clip space; the atlas coordinate and the palette number
// ride in the texture coordinate.
varying vec3 atlas_uv;
varying float line_y;
void main() {
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    atlas_uv = gl_MultiTexCoord0.xyz;
    line_y = (1.0 - gl_Vertex.y) * 112.0;
}
