// Filled as the ad, analytics and slicer stand-ins land.
