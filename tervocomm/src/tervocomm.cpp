// Library entry points.
